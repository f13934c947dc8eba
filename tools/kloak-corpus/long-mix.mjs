// What a long context adds beyond the tuning part's own long texts: per language, mixes the tuning
// part's short messages of every class in random orders (several seeds, 24k and 48k characters),
// scrubs each mix whole and message by message, and lists every stretch masked in the whole mix but
// not alone (with the pass that made it) and every false name masked more than once in one mix.
// With --core the mix is built as every part's core long text is: one message of each of its classes
// in turn (list, title, family name first, ...), each class's messages in a random order, to 24k.
// Run: node tools/kloak-corpus/long-mix.mjs [--lang sv] [--seeds 4] [--first-seed 7301] [--core]
//   [--lengths 24000,48000] [--context] [--model] [--examples 12]
// --context prints the fewest neighbouring messages that still make each stray.
import { CORE_LONG_CLASSES, buildClassCorpus } from './classes.mjs';
import { acceptedFindings, covers, nameDetector, smallestContext } from './long_context.mjs';
import { mulberry32 } from './corpus.mjs';
import { MIX_LANGUAGES, mixedLongText } from './sv_mixes.mjs';
import { coreShapedMix } from './sv_mixes2.mjs';

const argument = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : process.argv[at + 1];
};
const withModel = process.argv.includes('--model');
const languages = argument('--lang', MIX_LANGUAGES.join(',')).split(',');
const seeds = Number(argument('--seeds', '4'));
const examples = Number(argument('--examples', '12'));
const core = process.argv.includes('--core');
const withContext = process.argv.includes('--context');
const LENGTHS = argument('--lengths', core ? '24000' : '24000,48000')
  .split(',')
  .map(Number);
const FIRST_SEED = Number(argument('--first-seed', '7301'));

const { openWebModules } = await import('../../bench/lib/web-modules.mjs');
const server = await openWebModules();

try {
  const kloak = await server.load('/web/kloak/index.ts');
  const detector = await nameDetector(server, kloak, withModel);
  const corpus = buildClassCorpus('tuning');
  const total = { strays: 0, replicated: 0 };
  for (const lang of languages) {
    const shorts = corpus.filter((m) => m.lang === lang && m.cls !== 'longText');
    for (let s = 0; s < seeds; s++) {
      for (const length of LENGTHS) {
        const rand = mulberry32(FIRST_SEED + s);
        const long = core
          ? coreShapedMix(shorts, CORE_LONG_CLASSES, rand, length)
          : mixedLongText(shorts, rand, length);
        const whole = await acceptedFindings(kloak, detector, long.text);
        const strays = [];
        const counts = new Map();
        for (const part of long.parts) {
          const sentence = long.text.slice(part.start, part.end);
          const alone = (await acceptedFindings(kloak, detector, sentence)).map((f) => ({
            ...f,
            start: f.start + part.start,
            end: f.end + part.start,
          }));
          for (const f of whole) {
            if (f.start < part.start || f.end > part.end) continue;
            if (long.gold.some((g) => g.start < f.end && f.start < g.end)) continue;
            const text = long.text.slice(f.start, f.end);
            const key = text.toLowerCase();
            counts.set(key, (counts.get(key) ?? 0) + 1);
            if (!covers(alone, f.start, f.end))
              strays.push({ text, source: f.source, sentence, cls: part.cls, part, at: f });
          }
        }
        const replicated = [...counts].filter(([, n]) => n > 1);
        total.strays += strays.length;
        total.replicated += replicated.length;
        console.log(
          `${core ? 'core ' : ''}mix ${lang} seed ${FIRST_SEED + s} ${length} (${long.parts.length} messages): context strays ${strays.length}, replicated false names ${replicated.length}`,
        );
        for (const x of strays.slice(0, examples))
          console.log(`  + ${x.text} (${x.source}, ${x.cls}) in: ${x.sentence.replace(/\n/g, ' / ').slice(0, 160)}`);
        for (const [text, n] of replicated) console.log(`  × ${text} ${n} times`);
        if (!withContext) continue;
        const firsts = new Map();
        for (const x of strays) if (!firsts.has(x.text)) firsts.set(x.text, x);
        for (const x of firsts.values()) {
          const context = await smallestContext(kloak, detector, long, x);
          if (context) console.log(`  + ${x.text} needs:\n    ${context.replace(/\n/g, '\n    ')}`);
        }
      }
    }
  }
  console.log(`tuning mixes: context strays ${total.strays}, replicated false names ${total.replicated}`);
} finally {
  await server.close();
}
