// The fixed-seed corpus in 11 languages, scrubbed the way a Kloak turn is (the scrubber with
// the contextual name finder and its router). A value counts as masked only when every one of
// its characters was replaced.
import { beforeAll, describe, expect, it } from 'vitest';
import { buildCorpus, buildLongTexts, LANGUAGES } from '../../tools/kloak-corpus/corpus.mjs';
import { PlaceholderVault, Scrubber, defaultViewSettings, webChatContextualDetector } from './index';
import { replacedCharacters } from './testing/replaced_characters';
import { scaled } from '../lib/testing/time';

type Span = { start: number; end: number; type?: string; slot?: string; unseen?: boolean; text: string };
type Message = { lang: string; text: string; gold: Span[]; keep: Span[] };

const everyCharacter = (replaced: Uint8Array, s: Span) => replaced.subarray(s.start, s.end).every((c) => c === 1);
const anyCharacter = (replaced: Uint8Array, s: Span) => replaced.subarray(s.start, s.end).some((c) => c === 1);

type Tally = { hit: number; all: number; misses: string[] };
const tallies = new Map<string, Tally>();
const tallyOf = (key: string) => {
  let t = tallies.get(key);
  if (!t) tallies.set(key, (t = { hit: 0, all: 0, misses: [] }));
  return t;
};
const rate = (key: string) => {
  const t = tallyOf(key);
  return t.all === 0 ? 1 : t.hit / t.all;
};

// Which class of value a gold span scores under.
function classOf(span: Span): string {
  if (span.type === 'IBAN' || span.type === 'CARD_NUMBER') return 'floor';
  if (span.slot === 'PHONE_INTL') return 'phone+';
  if (span.slot === 'PHONE_NAT') return 'phone';
  if (span.type === 'EMAIL') return 'email';
  if (span.type === 'ADDRESS') return 'address';
  if (span.type === 'ORGANIZATION') return 'org';
  return span.unseen ? 'name-unseen' : 'name';
}

const corpus = buildCorpus(1729, 200) as Message[];

// Which characters of the message the scrubber replaced, scrubbed as a Kloak turn is.
async function replacedIn(message: Message): Promise<Uint8Array> {
  const vault = new PlaceholderVault(`corpus-${message.lang}`);
  const payload = await new Scrubber().scrubWithDetector(
    message.text,
    vault,
    defaultViewSettings,
    webChatContextualDetector,
    { failClosed: false },
  );
  const originals = new Map(vault.all().map((m) => [m.placeholder, m.original]));
  return replacedCharacters(message.text, payload.scrubbed, originals);
}

beforeAll(async () => {
  for (const message of corpus) {
    const replaced = await replacedIn(message);
    for (const span of message.gold) {
      for (const key of [classOf(span), `${classOf(span)}:${message.lang}`]) {
        const t = tallyOf(key);
        t.all += 1;
        if (everyCharacter(replaced, span)) t.hit += 1;
        else if (t.misses.length < 5) t.misses.push(span.text);
      }
    }
    for (const span of message.keep) {
      const t = tallyOf('keep');
      t.all += 1;
      if (!anyCharacter(replaced, span)) t.hit += 1;
      else {
        if (t.misses.length < 5) t.misses.push(`${message.lang}: ${span.text}`);
        tallyOf(`keep:${message.lang}:${span.text}`).all += 1;
      }
    }
  }
  const table = [...tallies.entries()]
    .filter(([key]) => !key.includes(':'))
    .map(([key, t]) => `${key.padEnd(12)} ${(100 * (t.hit / t.all)).toFixed(1).padStart(6)}%  of ${t.all}`);
  console.log(`corpus (${corpus.length} messages)\n${table.join('\n')}`);
  if (process.env.CORPUS_DETAIL)
    console.log(
      [...tallies.entries()]
        .filter(([key, t]) => key.includes(':') && t.hit < t.all)
        .map(([key, t]) => `${key} ${t.hit}/${t.all} ${t.misses.join(' | ')}`)
        .join('\n'),
      tallyOf('keep').misses,
    );
}, scaled(240_000));

describe('the corpus', () => {
  it('holds at least 200 messages per language, the same for the same seed, with 30% unseen names', () => {
    for (const lang of LANGUAGES) expect(corpus.filter((m) => m.lang === lang).length).toBeGreaterThanOrEqual(200);
    expect(buildCorpus(1729, 200)).toEqual(corpus);
    const names = corpus.flatMap((m) => m.gold.filter((s) => s.type === 'PERSON_NAME'));
    const unseenShare = names.filter((s) => s.unseen).length / names.length;
    expect(unseenShare).toBeGreaterThan(0.25);
    expect(unseenShare).toBeLessThan(0.35);
  });

  it.each([
    ['floor', 1],
    ['email', 1],
    ['phone+', 1],
    ['phone', 0.95],
    ['address', 0.9],
    ['org', 0.9],
    // Names the dictionaries know, and names they do not (found from their cues and context);
    // unseen names are in no shipped list, so they rest on cues alone.
    ['name', 0.99],
    ['name-unseen', 0.88],
  ])('%s values are masked whole at least %d of the time', (kind, floor) => {
    expect(rate(kind), tallyOf(kind).misses.join(' | ')).toBeGreaterThanOrEqual(floor);
  });

  it.each(LANGUAGES)('%s: every floor value, e-mail and "+" phone is masked whole', (lang) => {
    for (const kind of ['floor', 'email', 'phone+']) expect(rate(`${kind}:${lang}`), kind).toBe(1);
  });

  it('text that must stay (greetings, weekdays, times, amounts) is rarely touched', () => {
    expect(rate('keep'), tallyOf('keep').misses.join(' | ')).toBeGreaterThanOrEqual(0.95);
  });
});

// One 40,000-character message per language, read in pieces: values near every cut.
describe('the long messages of the corpus', () => {
  const long = buildLongTexts(1729, 40_000) as Message[];

  it.each(LANGUAGES)(
    '%s: every floor value, e-mail and "+" phone is masked whole, and names as in short messages',
    async (lang) => {
      const message = long.find((m) => m.lang === lang)!;
      expect(message.text.length).toBeGreaterThanOrEqual(40_000);
      const replaced = await replacedIn(message);
      const missed = message.gold
        .filter((s) => ['floor', 'email', 'phone+'].includes(classOf(s)))
        .filter((s) => !everyCharacter(replaced, s))
        .map((s) => s.text);
      expect(missed).toEqual([]);
      const names = message.gold.filter((s) => s.type === 'PERSON_NAME');
      const whole = names.filter((s) => everyCharacter(replaced, s)).length / names.length;
      expect(whole).toBeGreaterThanOrEqual(rate(`name:${lang}`) - 0.1);
    },
    240_000,
  );
});
