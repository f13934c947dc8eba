// The contextual name finders: the rule-based detector, and the router that hands short English
// text to the on-device model and everything else, or whatever the model cannot take, to the rules.
import { calendarWords } from './cue_words';
import { isUsStateOrCountry } from './filters';
import type { DetectorSpan, NameDetector } from './name_finder';
import {
  articleAfter,
  commonWords,
  documentWords,
  months,
  pronounAfter,
  publicish,
  skipBeforeArticle,
  weekdays,
} from './detector_words';
import { detectorRoute, routeLanguage, stopWords, type RoutedLanguage } from './language';
import { webNerSources } from './ner_assets';
import { modelRuns, NerModelLoader, OnnxNameDetector } from './ner_model';
import { WorkerNameDetector, type ModelWorker } from './name_model_worker';
import { knownWordsInPieces, type KnownWords } from './ner_span_rules';
import { runInSlices } from '../lib/step_by_step';
import { loadSteps, type LoadStep } from './load_steps';

export const routerLimit = 2_500;

const words = (s: string) => new Set(s.split(/\s+/).filter(Boolean));

const ambiguousPlaces = words(`jackson houston austin phoenix dallas denver charlotte madison lincoln orlando
florence victoria chelsea georgia virginia carolina jordan israel chad paris sydney regina aurora eugene tyler`);
const ambiguousGivenNames = words(`will may mark grant bill hope page park post june april august dawn faith grace joy
ray rich frank art bob jack penny summer autumn ruby amber jade iris lily holly hunter chase carol angel dean major
rose sunny stone king cash miles reed wade drew gene sky`);
const personVerbs = words(`called call calling told tell telling said says saying emailed email texted text messaged
asked ask asking met meet meeting saw see seeing knows knew know loves loved hates hated visited joined hired married
dated replied answered wrote signed paid arrived left spoke speaking whispered shouted cried laughed smiled waved nodded
works working lives living moved coming went came`);
const monthLeads = words('in on during this next last until before after by');
const placeLeads = words('in at to from near around into onto');
const weatherWords = words('warm cold hot sunny rainy snowy over busy quiet');
const afterIs = words('here there coming late back home in out');
const extraCueBefore = words('with by for about');

interface Token {
  start: number;
  end: number;
  text: string;
  lower: string;
  capitalised: boolean;
}

function tokens(text: string): Token[] {
  const out: Token[] = [];
  for (const m of text.matchAll(/\p{L}+(?:['’]\p{L}+)?(?:-\p{L}+)*/gu)) {
    const t = m[0];
    out.push({
      start: m.index!,
      end: m.index! + t.length,
      text: t,
      lower: t.toLowerCase(),
      capitalised: /^\p{Lu}/u.test(t),
    });
  }
  return out;
}

function placeholderRanges(text: string): Array<[number, number]> {
  return [...text.matchAll(/\[[A-Za-z_]+_\d+\]/g)].map((m) => [m.index!, m.index! + m[0].length]);
}

function sentenceBounds(text: string): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  const re = /(?<!\b(?:Mr|Mrs|Ms|Dr|Prof|Jr|Sr|St))[.!?](?=\s|$)|\n\s*\n/g;
  let start = 0;
  for (const m of text.matchAll(re)) {
    out.push([start, m.index! + m[0].length]);
    start = m.index! + m[0].length;
  }
  if (start < text.length) out.push([start, text.length]);
  return out;
}

function antecedents(text: string, toks: Token[]): Set<number> {
  const found = new Set<number>();
  const sentences = sentenceBounds(text);
  toks.forEach((t) => {
    if (t.text !== 'He' && t.text !== 'She') return;
    if (!/(?:^|[.!?]\s+|\n\s*)$/.test(text.slice(Math.max(0, t.start - 4), t.start)) && t.start !== 0) return;
    const here = sentences.findIndex(([s, e]) => t.start >= s && t.start < e);
    if (here <= 0) return;
    const [s, e] = sentences[here - 1];
    const candidates = toks.filter(
      (c) =>
        c.start >= s &&
        c.end <= e &&
        c.capitalised &&
        [...c.text].length >= 3 &&
        !weekdays.has(c.lower) &&
        !months.has(c.lower) &&
        !commonWords.has(c.lower) &&
        !documentWords.has(c.lower) &&
        !ambiguousPlaces.has(c.lower) &&
        !isUsStateOrCountry(c.text) &&
        !publicish(c.text),
    );
    const last = candidates[candidates.length - 1];
    if (last) found.add(toks.indexOf(last));
  });
  return found;
}

export class HeuristicNameDetector implements NameDetector {
  async detect(text: string): Promise<readonly DetectorSpan[]> {
    return Object.freeze(heuristicSpans(text));
  }
}

const sentenceEndBetween = /[.!?](?:\s|$)|\n[ \t]*\n/u;
const blankLineBetween = /\n[ \t]*\n/u;
const inOneSentence = (text: string, a: Token | undefined, b: Token | undefined) =>
  !!a && !!b && !sentenceEndBetween.test(text.slice(a.end, b.start));

export function heuristicSpans(text: string): DetectorSpan[] {
  const toks = tokens(text);
  const held = placeholderRanges(text);
  const inPlaceholder = (t: Token) => held.some(([s, e]) => t.start >= s && t.end <= e);
  const fromAntecedent = antecedents(text, toks);
  // An English verb that is a function word of the text's own language ("Afspraak met", Dutch
  // "with") says nothing about the word before it.
  let foreignStops: ReadonlySet<string> | undefined | null = null;
  const isForeignStop = (word: string) => {
    if (foreignStops === null) {
      const language = routeLanguage(text).language;
      foreignStops = language !== 'en' ? stopWords[language as RoutedLanguage] : undefined;
    }
    return !!foreignStops?.has(word);
  };
  const verbAfter = (t: Token | undefined) => !!t && personVerbs.has(t.lower) && !isForeignStop(t.lower);
  const out: DetectorSpan[] = [];
  const skip = new Set<number>();
  for (let i = 0; i < toks.length; i++) {
    const t = toks[i];
    if (skip.has(i) || inPlaceholder(t) || !t.capitalised || commonWords.has(t.lower)) continue;
    // A cue word before the word speaks only for its own sentence: "We meet on Google
    // Meet.\n\nTonight…". A name that ends a sentence still takes the verb after it ("Thanks,
    // Anna. Call me").
    const prev = inOneSentence(text, toks[i - 1], t) ? toks[i - 1] : undefined;
    // Nor across a blank line: the next message's first word ("Ask og Bøg står …") is no verb of
    // the word that ends this one.
    const next = toks[i + 1] && !blankLineBetween.test(text.slice(t.end, toks[i + 1].start)) ? toks[i + 1] : undefined;
    const next2 = toks[i + 2];
    if (weekdays.has(t.lower) || documentWords.has(t.lower) || isUsStateOrCountry(t.text) || publicish(t.text))
      continue;
    // A function word of the text's own language is no name ("Das Meeting läuft").
    if (isForeignStop(t.lower)) continue;
    if (next && next.capitalised && publicish(`${t.text} ${next.text}`)) {
      skip.add(i + 1);
      continue;
    }
    const isMonth = months.has(t.lower) || calendarWords.has(t.lower);
    if (isMonth && prev && monthLeads.has(prev.lower)) continue;
    if (ambiguousPlaces.has(t.lower) && prev && placeLeads.has(prev.lower)) {
      out.push({ start: t.start, end: t.end, type: 'LOCATION', confidence: 0.76 });
      continue;
    }
    if (next && skipBeforeArticle.has(t.lower) && articleAfter.has(next.lower)) continue;
    if (next && (t.lower === 'will' || t.lower === 'may') && pronounAfter.has(next.lower)) continue;
    if (isMonth && next?.lower === 'is' && next2 && weatherWords.has(next2.lower)) continue;
    const signal =
      verbAfter(next) ||
      (prev && personVerbs.has(prev.lower)) ||
      (next?.lower === 'is' && next2 && afterIs.has(next2.lower));
    if (isMonth && !signal) continue;
    const ambiguous = ambiguousGivenNames.has(t.lower);
    // "for" or "with" reads a word-name as a person, not where a colon follows it as after a
    // heading's subject ("Club subs for Summer: pay by Friday").
    const headsColon = /^[ \t]*:/u.test(text.slice(t.end, t.end + 4));
    const extra =
      ambiguous && ((prev && extraCueBefore.has(prev.lower) && !headsColon) || (i === 0 && verbAfter(next)));
    if (ambiguous && !signal && !extra) continue;
    if (!signal && !fromAntecedent.has(i) && !extra) continue;
    if ([...t.text].length < 2) continue;
    out.push({ start: t.start, end: t.end, type: 'PERSON_NAME', confidence: signal ? 0.78 : 0.74 });
  }
  return out;
}

export const heuristicNameDetector = new HeuristicNameDetector();

// A model detector as the router sees it.
export type ModelDetector = NameDetector;

export function mayUseModel(text: string): boolean {
  if (text.length === 0 || text.length > routerLimit) return false;
  if (/attached (?:file|image):/i.test(text)) return false;
  return detectorRoute(routeLanguage(text)) === 'onnx';
}

export class ContextualDetector implements NameDetector {
  constructor(private readonly model?: ModelDetector) {}

  async detect(text: string): Promise<readonly DetectorSpan[]> {
    if (!this.model || !mayUseModel(text)) return heuristicNameDetector.detect(text);
    try {
      return await this.model.detect(text);
    } catch {
      return heuristicNameDetector.detect(text);
    }
  }
}

// A module worker for the page's model; none where there is no page (the import worker runs
// the model on its own thread, and so do the tests).
const onPage = typeof Worker !== 'undefined' && typeof document !== 'undefined';

function pageModelWorker(): ModelWorker {
  return new Worker(new URL('./name_model_worker_entry.ts', import.meta.url), {
    type: 'module',
    name: 'orvane-name-model',
  }) as unknown as ModelWorker;
}

// The words of the model's vocabulary the page's rules read, built in slices while the worker loads.
async function pageKnownWords(): Promise<KnownWords> {
  const vocabulary = await webNerSources.vocabulary();
  let words: KnownWords | undefined;
  await runInSlices(
    (function* () {
      words = yield* knownWordsInPieces(vocabulary);
    })(),
  );
  if (!words) throw new Error('ner asset unavailable');
  return words;
}

// The page's one model detector; it rejects when the model cannot run, so the router falls back.
// On a page the model runs in a worker of its own; elsewhere on the calling thread.
export const webOnnxNameDetector: NameDetector & { prepare(): Promise<boolean> } = onPage
  ? new WorkerNameDetector(pageModelWorker, pageKnownWords)
  : new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': webNerSources }), { throwOnFailure: true });

// Short English goes to the model; everything else, and everything while the model cannot run,
// to the rules.
export const webChatContextualDetector = new ContextualDetector(webOnnxNameDetector);

/** Loads the page's model in the background and runs it once, so the first send finds it loaded
 * (or joins the load under way); the chat screen asks for it. */
export function prepareWebNameFinder(): Promise<boolean> {
  return webOnnxNameDetector.prepare();
}

// The entry script's early load is wanted until the start shows the sign-in screen.
let earlyLoadWanted = true;

/** The entry script's load of the page's model, begun before the start knows whether a chat
 * screen comes; none once the sign-in screen has ended it. */
export function prepareWebNameFinderEarly(): void {
  if (earlyLoadWanted) void prepareWebNameFinder();
}

/** Ends the page's model worker and the memory its load holds (the sign-in screen needs none of
 * it); the next ask starts it again. */
export function releaseWebNameFinder(): void {
  earlyLoadWanted = false;
  if (webOnnxNameDetector instanceof WorkerNameDetector) webOnnxNameDetector.end();
}

/** Whether the page's model runs: once on a fixed sentence (the bench hands in a longer text); false when it cannot load or run. */
export function webNameFinderReady(text?: string): Promise<boolean> {
  return modelRuns(webOnnxNameDetector, text);
}

/** For the benches: the steps of the page's model load so far, the page's own and its worker's,
 * in milliseconds since the page's start. */
export async function webNameModelSteps(): Promise<LoadStep[]> {
  const inWorker = webOnnxNameDetector instanceof WorkerNameDetector ? await webOnnxNameDetector.workerSteps() : [];
  const origin = performance.timeOrigin;
  return [...loadSteps(), ...inWorker].map((s) => ({ name: s.name, start: s.start - origin, end: s.end - origin }));
}
