// Per part of the class corpus (tuning, held-out), per class and language: how many personal
// values are masked whole (names, or the class's value), how much of the text that must stay is
// kept, how many masked stretches are no finding at all, how many of those were masked more than
// once (a false name replicated through the text), and how many floor values were left; with the
// rules alone and with the rules and the name model, each message scrubbed as a Kloak turn is.
import { buildClassCorpus, CLASS_LANGUAGES, CLASSES } from '../../tools/kloak-corpus/classes.mjs';

const FLOOR = new Set(['IBAN', 'CARD_NUMBER']);

/** Stretches of replaced characters: [start, end) each. */
export function stretches(replaced) {
  const out = [];
  for (let i = 0; i < replaced.length; i++) {
    if (replaced[i] !== 1) continue;
    const start = i;
    while (i < replaced.length && replaced[i] === 1) i++;
    out.push([start, i]);
  }
  return out;
}

const emptyTally = () => ({
  found: 0,
  values: 0,
  namesFound: 0,
  names: 0,
  kept: 0,
  keep: 0,
  strays: 0,
  replicated: 0,
  floorLeft: 0,
  misses: [],
});

function add(into, t) {
  for (const k of ['found', 'values', 'namesFound', 'names', 'kept', 'keep', 'strays', 'replicated', 'floorLeft'])
    into[k] += t[k];
}

async function scoreMessage(kloak, replacedCharacters, detector, message) {
  const vault = new kloak.PlaceholderVault(`bench-classes-${message.lang}`);
  const payload = await new kloak.Scrubber().scrubWithDetector(
    message.text,
    vault,
    kloak.defaultViewSettings,
    detector,
    {
      failClosed: false,
    },
  );
  const originals = new Map(vault.all().map((m) => [m.placeholder, m.original]));
  const replaced = replacedCharacters(message.text, payload.scrubbed, originals);
  const t = emptyTally();
  for (const span of message.gold) {
    const whole = replaced.subarray(span.start, span.end).every((c) => c === 1);
    if (FLOOR.has(span.type)) {
      if (!whole) t.floorLeft += 1;
      continue;
    }
    t.values += 1;
    if (whole) t.found += 1;
    else t.misses.push(span.text);
    if (span.type === 'PERSON_NAME') {
      t.names += 1;
      if (whole) t.namesFound += 1;
    }
  }
  for (const span of message.keep) {
    t.keep += 1;
    if (replaced.subarray(span.start, span.end).every((c) => c === 0)) t.kept += 1;
    else t.misses.push(`⟦${span.text}⟧`);
  }
  const strayTexts = new Map();
  for (const [start, end] of stretches(replaced)) {
    if (message.gold.some((g) => g.start < end && start < g.end)) continue;
    t.strays += 1;
    const key = message.text.slice(start, end).toLowerCase();
    strayTexts.set(key, (strayTexts.get(key) ?? 0) + 1);
  }
  for (const [text, n] of strayTexts) {
    if (n > 1) t.replicated += 1;
    t.misses.push(`+${text}${n > 1 ? ` ×${n}` : ''}`);
  }
  return t;
}

const percent = (a, b) => (b === 0 ? '   -  ' : `${((100 * a) / b).toFixed(1)}%`.padStart(6));

/** Scores every part with every finder and prints the tables; `detail` also prints what was
 * missed, per class and language (for tuning only: the held-out part is never read that way). */
export async function printClassFigures(kloak, replacedCharacters, finders, { detail = false } = {}) {
  for (const part of ['tuning', 'held-out']) {
    const corpus = buildClassCorpus(part);
    const scores = new Map();
    for (const [finder, detector] of finders) {
      for (const message of corpus) {
        const t = await scoreMessage(kloak, replacedCharacters, detector, message);
        for (const key of [
          `${finder}|${message.cls}|${message.lang}`,
          `${finder}|${message.cls}|all`,
          `${finder}|all|${message.lang}`,
          `${finder}|all|all`,
        ]) {
          const into = scores.get(key) ?? emptyTally();
          add(into, t);
          if (detail && key.endsWith(message.lang) && !key.includes('|all|')) into.misses.push(...t.misses);
          scores.set(key, into);
        }
      }
    }
    const get = (finder, cls, lang) => scores.get(`${finder}|${cls}|${lang}`);
    console.log(`\nclass corpus, part ${part} (${corpus.length} messages); each cell: rules | rules + model`);
    const classes = [...CLASSES, 'all'];
    const languages = [...CLASS_LANGUAGES, 'all'];
    const table = (heading, cell) => {
      console.log(`${heading}\n${'class'.padEnd(14)}${languages.map((l) => l.padStart(16)).join('')}`);
      for (const cls of classes) {
        const cells = languages.map((lang) => {
          const pair = finders.map(([finder]) => get(finder, cls, lang));
          return (pair[0] ? pair.map(cell).join('|') : '').padStart(16);
        });
        console.log(`${cls.padEnd(14)}${cells.join('')}`);
      }
    };
    table('names (or the class value) masked whole', (t) => percent(t.found, t.values).trim().padStart(7));
    table('kept words', (t) => percent(t.kept, t.keep).trim().padStart(7));
    table('stray stretches / replicated false names', (t) => `${t.strays}/${t.replicated}`.padStart(7));
    for (const [finder] of finders) {
      const t = get(finder, 'all', 'all');
      console.log(
        `${part} ${finder}: names ${percent(t.namesFound, t.names)}, other values ${percent(t.found - t.namesFound, t.values - t.names)}, kept words ${percent(t.kept, t.keep)}, stray stretches ${t.strays}, replicated false names ${t.replicated}, floor values left ${t.floorLeft}`,
      );
    }
    if (detail && part === 'tuning') {
      for (const cls of CLASSES)
        for (const lang of CLASS_LANGUAGES)
          for (const [finder] of finders) {
            const t = get(finder, cls, lang);
            if (t && t.misses.length > 0)
              console.log(`  ${finder} ${cls} ${lang}: ${[...new Set(t.misses)].slice(0, 12).join(' · ')}`);
          }
    }
  }
}
