// normalizeSpokenNumbers over 4,000 and 40,000 characters of dictated text (digit words, plain
// words and a spoken IBAN mixed). The 40,000 figure should stay within 12 times the 4,000 one.
// Run: node bench/voice.bench.mjs
import { performance } from 'node:perf_hooks';
import { openWebModules } from './lib/web-modules.mjs';

const server = await openWebModules();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  const { normalizeSpokenNumbers } = await server.load('/web/voice/spoken_numbers.ts');
  const piece =
    'Call me at zero six one two three four five six seven eight tomorrow, or mail the IBAN N L nine one A B N A ' +
    'zero four one seven one six four three zero zero. I have two cats and three dogs. ';
  const text = (chars) => piece.repeat(Math.ceil(chars / piece.length)).slice(0, chars);
  const time = (input) => {
    const runs = [];
    for (let i = 0; i < 25; i += 1) {
      const start = performance.now();
      normalizeSpokenNumbers(input, 'en-US');
      runs.push(performance.now() - start);
    }
    return median(runs);
  };
  const small = text(4000);
  const large = text(40000);
  // Warm both sizes first: the machine's other work shows in single runs.
  time(small);
  time(large);
  const a = time(small);
  const b = time(large);
  console.log(`normalizeSpokenNumbers 4,000 characters: ${a.toFixed(2)} ms`);
  console.log(`normalizeSpokenNumbers 40,000 characters: ${b.toFixed(2)} ms`);
  console.log(`ratio: ${(b / a).toFixed(1)} (target within 12)`);
} finally {
  await server.close();
}
