// What a long text adds: for each long text of the class corpus's tuning part, scrubs every
// appended message alone and then the whole text, and lists the stretches masked in the whole
// text but not alone (new strays) and the values masked alone but not in the whole text (new
// misses), each with the pass (finding source) that made or lost it.
// Run: node tools/kloak-corpus/long-only.mjs [--model] [--lang sv] [--examples 12]
import { buildClassCorpus } from './classes.mjs';
import { acceptedFindings, covers, nameDetector, smallestContext } from './long_context.mjs';

const argument = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : process.argv[at + 1];
};
const withModel = process.argv.includes('--model');
const onlyLang = argument('--lang', undefined);
const examples = Number(argument('--examples', '12'));

const { openWebModules } = await import('../../bench/lib/web-modules.mjs');
const server = await openWebModules();

const touches = (findings, start, end) => findings.filter((f) => f.start < end && start < f.end);

try {
  const kloak = await server.load('/web/kloak/index.ts');
  const detector = await nameDetector(server, kloak, withModel);
  const longs = buildClassCorpus('tuning').filter((m) => m.cls === 'longText' && (!onlyLang || m.lang === onlyLang));
  const total = { strays: 0, misses: 0 };
  for (const [index, long] of longs.entries()) {
    const whole = await acceptedFindings(kloak, detector, long.text);
    const strays = [];
    const misses = [];
    for (const part of long.parts ?? []) {
      const sentence = long.text.slice(part.start, part.end);
      const alone = (await acceptedFindings(kloak, detector, sentence)).map((f) => ({
        ...f,
        start: f.start + part.start,
        end: f.end + part.start,
      }));
      const gold = /** @type {Array<{ start: number, end: number, text: string }>} */ (long.gold).filter(
        (g) => g.start >= part.start && g.end <= part.end,
      );
      for (const f of whole) {
        if (f.start < part.start || f.end > part.end) continue;
        if (gold.some((g) => g.start < f.end && f.start < g.end)) continue;
        if (covers(alone, f.start, f.end)) continue;
        strays.push({ text: long.text.slice(f.start, f.end), source: f.source, sentence, part, at: f });
      }
      for (const g of gold) {
        if (!covers(alone, g.start, g.end) || covers(whole, g.start, g.end)) continue;
        const aloneBy = [...new Set(touches(alone, g.start, g.end).map((f) => f.source))].join('+');
        const wholeBy = [...new Set(touches(whole, g.start, g.end).map((f) => f.source))].join('+') || 'none';
        misses.push({ text: g.text, source: `${aloneBy} alone, ${wholeBy} whole`, sentence, part, at: g, miss: true });
      }
    }
    total.strays += strays.length;
    total.misses += misses.length;
    const bySource = (list) => {
      const counts = new Map();
      for (const x of list) counts.set(x.source, (counts.get(x.source) ?? 0) + 1);
      return [...counts].map(([s, n]) => `${s} ${n}`).join(', ');
    };
    console.log(
      `long text ${index} (${long.lang}, ${long.parts?.length ?? 0} messages): new strays ${strays.length} [${bySource(strays)}], new misses ${misses.length} [${bySource(misses)}]`,
    );
    for (const s of strays.slice(0, examples))
      console.log(`  + ${s.text} (${s.source}) in: ${s.sentence.slice(0, 140)}`);
    for (const m of misses.slice(0, examples))
      console.log(`  - ${m.text} (${m.source}) in: ${m.sentence.slice(0, 140)}`);
    // The fewest neighbouring messages that still make the first case of each text.
    const firsts = new Map();
    for (const x of [...strays, ...misses]) if (!firsts.has(x.text)) firsts.set(x.text, x);
    for (const x of firsts.values()) {
      const context = await smallestContext(kloak, detector, long, x);
      if (context) console.log(`  ${x.miss ? '-' : '+'} ${x.text} needs:\n    ${context.replace(/\n/g, '\n    ')}`);
    }
  }
  console.log(`tuning long texts: new strays ${total.strays}, new misses ${total.misses}`);
} finally {
  await server.close();
}
