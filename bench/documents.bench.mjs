// Document costs: each export writer at 1,000 and 4,000 paragraphs, PDF text clean-up at 1 MB
// and 4 MB (both should grow linearly: the 4× figure within 4.5× of the 1×), review planning
// at 100k and 400k characters (within 5×).
// Run: node bench/documents.bench.mjs
import { performance } from 'node:perf_hooks';
import { openWebModules } from './lib/web-modules.mjs';

const server = await openWebModules();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// One warm-up run first, so the 1× figure does not carry the compiler's first pass.
function time(run, times = 5) {
  run();
  const runs = [];
  for (let i = 0; i < times; i += 1) {
    const start = performance.now();
    run();
    runs.push(performance.now() - start);
  }
  return median(runs);
}
const verdict = (ratio) => (ratio <= 4.5 ? 'within 4.5×' : 'OVER 4.5×');

try {
  const writers = await server.load('/web/documents/writers.ts');
  const { cleanupExtractedText } = await server.load('/web/documents/extracted_text.ts');
  const reply = (n) =>
    Array.from({ length: n }, (_, i) =>
      i % 10 === 0 ? `## Part ${i}` : `Paragraph ${i} with **bold** and *italic* words — “quoted” (v${i}).`,
    ).join('\n\n');
  for (const kind of ['pdf', 'docx', 'pptx']) {
    const [one, four] = [1000, 4000].map((n) => {
      const text = reply(n);
      return time(() => writers.buildExportFile(kind, text));
    });
    console.log(
      `${kind} 1,000 paragraphs: ${one.toFixed(1)} ms; 4,000: ${four.toFixed(1)} ms; ratio ${(four / one).toFixed(2)} (${verdict(four / one)})`,
    );
  }
  const table = (n) =>
    [
      '| Item | Cost | Share |',
      '|---|---|---|',
      ...Array.from({ length: n }, (_, i) => `| r${i} | $${i},000.50 | ${i % 100}% |`),
    ].join('\n');
  const [x1, x4] = [1000, 4000].map((n) => {
    const text = table(n);
    return time(() => writers.buildExportFile('xlsx', text));
  });
  console.log(
    `xlsx 1,000 rows: ${x1.toFixed(1)} ms; 4,000: ${x4.toFixed(1)} ms; ratio ${(x4 / x1).toFixed(2)} (${verdict(x4 / x1)})`,
  );

  const page = "docu-\nment T h ere d é cision it ' s   spaced\n\n\n\nend of a page\f";
  const text = (mb) => page.repeat(Math.ceil((mb * 1024 * 1024) / page.length));
  const [c1, c4] = [1, 4].map((mb) => {
    const t = text(mb);
    return time(() => cleanupExtractedText(t));
  });
  console.log(
    `clean-up 1 MB: ${c1.toFixed(1)} ms; 4 MB: ${c4.toFixed(1)} ms; ratio ${(c4 / c1).toFixed(2)} (${verdict(c4 / c1)})`,
  );

  // Review planning should grow about linearly too: 400k characters within 5× of 100k.
  const { planDocumentReview } = await server.load('/web/documents/review_plan.ts');
  const clause = (i) =>
    `Clause ${i} binds the supplier to deliver batch ${i} within ${i % 30} days. The buyer pays on receipt.`;
  const contract = (chars) => {
    const parts = [];
    for (let i = 0, n = 0; n < chars; i += 1) {
      const p = i % 40 === 0 ? `ARTICLE ${i / 40 + 1}` : clause(i);
      parts.push(p);
      n += p.length + 2;
    }
    return parts.join('\n\n');
  };
  const [p1, p4] = [100_000, 400_000].map((chars) => {
    const t = contract(chars);
    return time(() => planDocumentReview({ sourceId: 'document-a', text: t }), 3);
  });
  const planVerdict = p4 / p1 <= 5 ? 'within 5×' : 'OVER 5×';
  console.log(
    `planDocumentReview 100k characters: ${p1.toFixed(1)} ms; 400k: ${p4.toFixed(1)} ms; ratio ${(p4 / p1).toFixed(2)} (${planVerdict})`,
  );
} finally {
  await server.close();
}
