// Document costs: each export writer at 1,000 and 4,000 paragraphs, PDF text clean-up at 1 MB
// and 4 MB and of one-run pages at 400k and 1.6M characters (both should grow linearly: the 4×
// figure within 4.5× of the 1×), the chat-history
// import's preview of 8 and 32 MB synthetic exports (within 2× of stream-json on the same bytes,
// time within 4.5× from 8 to 32 MB, peak heap about flat), with the peak heap of refusing a ZIP
// bomb, review planning at 100k and 400k characters (within 5×), and the time a DOCX bomb
// takes to be refused, from the archive's declared sizes or as its parts inflate.
// Run: node bench/documents.bench.mjs
import { performance } from 'node:perf_hooks';
import v8 from 'node:v8';
import vm from 'node:vm';
import { openWebModules } from './lib/web-modules.mjs';

// The heap's peaks are read from a collected heap, without asking for node's flag.
v8.setFlagsFromString('--expose-gc');
const collect = vm.runInNewContext('gc');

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
// The 1× and the 4× run by turns, each after a collection and each figure the fastest of its
// rounds: on a shared machine a burst of other work then slows both sizes alike or neither,
// and one size never pays for the other's garbage.
function timePair(runOne, runFour, rounds = 9) {
  runOne();
  runFour();
  const best = [Infinity, Infinity];
  for (let i = 0; i < rounds; i += 1)
    [runOne, runFour].forEach((run, k) => {
      collect();
      const start = performance.now();
      run();
      best[k] = Math.min(best[k], performance.now() - start);
    });
  return best;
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
    const [text1, text4] = [reply(1000), reply(4000)];
    const [one, four] = timePair(
      () => writers.buildExportFile(kind, text1),
      () => writers.buildExportFile(kind, text4),
    );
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
  const [table1, table4] = [table(1000), table(4000)];
  const [x1, x4] = timePair(
    () => writers.buildExportFile('xlsx', table1),
    () => writers.buildExportFile('xlsx', table4),
  );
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

  // A page of one long run (letters with no hyphen, white space with no apostrophe), as random
  // bytes or a scan's noise give: it should grow linearly too.
  const runPage = (chars) => `${'x'.repeat(chars / 2)} ${' '.repeat(chars / 2)}end`;
  const [run1, run4] = [runPage(400_000), runPage(1_600_000)];
  const [r1, r4] = timePair(
    () => cleanupExtractedText(run1),
    () => cleanupExtractedText(run4),
  );
  console.log(
    `clean-up of one-run pages 400k characters: ${r1.toFixed(1)} ms; 1.6M: ${r4.toFixed(1)} ms; ratio ${(r4 / r1).toFixed(2)} (${verdict(r4 / r1)})`,
  );

  await importPreview(server);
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
  await docxBombs(server);
} finally {
  await server.close();
}

// The import's preview of a whole export beside its floor (one JSON.parse of the same text) and
// its peer (stream-json handing on each element of the same bytes, read in 1 MiB slices), with
// the heap's peak above its start sampled while it runs (the preview pauses between batches, so
// the sampler gets its turns). Medians of five runs, the spread of each ratio over them.
async function importPreview(modules) {
  const { importMessageHandler } = await modules.load('/web/documents/import_worker.ts');
  const { memoryFile, syntheticExport } = await modules.load('/web/documents/testing/import_fixtures.ts');
  const { Zip, ZipDeflate } = await import('fflate');
  const { streamArray } = await import('stream-json/streamers/stream-array.js');
  const { Readable } = await import('node:stream');
  const preview = (file) =>
    new Promise((resolve, reject) => {
      const handle = importMessageHandler((message) => {
        if (message.t === 'preview') resolve(message.preview);
        else if (message.t === 'failed') reject(new Error('preview failed'));
      });
      handle({ t: 'preview', id: 1, files: [file], existing: [] });
    });
  async function measure(file) {
    collect();
    const base = process.memoryUsage().heapUsed;
    let peak = base;
    const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().heapUsed)), 1);
    const start = performance.now();
    const result = await preview(file);
    const ms = performance.now() - start;
    clearInterval(sampler);
    peak = Math.max(peak, process.memoryUsage().heapUsed);
    return { ms, peakMb: (peak - base) / 2 ** 20, result };
  }
  const MB = 2 ** 20;
  const floor = (file) => {
    const start = performance.now();
    const parsed = JSON.parse(new TextDecoder().decode(file.bytes));
    return { ms: performance.now() - start, chats: parsed.length };
  };
  const peer = (file) =>
    new Promise((resolve, reject) => {
      const start = performance.now();
      let chats = 0;
      const slices = (function* () {
        for (let at = 0; at < file.bytes.length; at += MB) yield Buffer.from(file.bytes.subarray(at, at + MB));
      })();
      Readable.from(slices)
        .pipe(streamArray.withParserAsStream())
        .on('data', () => (chats += 1))
        .on('end', () => resolve({ ms: performance.now() - start, chats }))
        .on('error', reject);
    });
  const spread = (values, digits = 0) =>
    `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)})`;
  const files = [8, 32].map((mb) => memoryFile('conversations.json', syntheticExport(mb * MB)));
  await measure(files[0]);
  floor(files[0]);
  await peer(files[0]);
  const medians = [];
  for (const [i, file] of files.entries()) {
    const runs = [];
    for (let r = 0; r < 5; r += 1) {
      const p = await measure(file);
      const f = floor(file);
      const s = await peer(file);
      if (f.chats !== p.result.chats || s.chats !== p.result.chats) throw new Error('the chats counted differ');
      runs.push({ p, f, s });
    }
    const previewMs = runs.map((r) => r.p.ms);
    const heap = runs.map((r) => r.p.peakMb);
    const toPeer = runs.map((r) => r.p.ms / r.s.ms);
    const toFloor = runs.map((r) => r.p.ms / r.f.ms);
    medians.push({ ms: median(previewMs), heap: median(heap) });
    console.log(
      `import preview ${[8, 32][i]} MB (${runs[0].p.result.chats} chats): ${spread(previewMs)} ms, ` +
        `peak heap +${spread(heap, 1)} MB; floor JSON.parse ${spread(runs.map((r) => r.f.ms))} ms, ` +
        `peer stream-json ${spread(runs.map((r) => r.s.ms))} ms; ratio to peer ${spread(toPeer, 2)} ` +
        `(${median(toPeer) <= 2 ? 'within 2×' : 'OVER 2×'}), to floor ${spread(toFloor, 1)}`,
    );
  }
  const ratio = medians[1].ms / medians[0].ms;
  console.log(
    `import preview 32 MB / 8 MB: time ratio ${ratio.toFixed(2)} (${verdict(ratio)}), ` +
      `peak heap ${medians[0].heap.toFixed(1)} → ${medians[1].heap.toFixed(1)} MB`,
  );

  // A bomb: 512 MiB of one byte deflated to well under a megabyte.
  const chunks = [];
  const zip = new Zip((error, data) => {
    if (error) throw error;
    chunks.push(data);
  });
  const entry = new ZipDeflate('conversations.json', { level: 9 });
  zip.add(entry);
  const block = new Uint8Array(MB).fill(0x20);
  for (let i = 0; i < 512; i += 1) entry.push(block, i === 511);
  zip.end();
  const bomb = Buffer.concat(chunks);
  const refused = await measure(memoryFile('export.zip', new Uint8Array(bomb)));
  console.log(
    `import preview of a ${(bomb.length / 1024).toFixed(0)} KB ZIP bomb (512 MiB inflated): ${refused.result.error ?? 'not refused'} ` +
      `in ${refused.ms.toFixed(0)} ms, peak heap +${refused.peakMb.toFixed(1)} MB`,
  );
}

// DOCX bombs through the whole extraction, timed to their refusal: 800 MiB of zeros in 16 XML
// parts of 50 MiB (each under the part limit), the same with every part declared 1 KiB, and a
// 256 MiB main part the package names "word/document.bin" (not an XML name).
async function docxBombs(modules) {
  const { extractDocumentText } = await modules.load('/web/documents/extract.ts');
  const { Zip, ZipDeflate, strToU8 } = await import('fflate');
  const MiB = 1024 * 1024;
  const block = new Uint8Array(MiB);
  const archive = (parts) => {
    const chunks = [];
    const zip = new Zip((error, data) => {
      if (error) throw error;
      chunks.push(data);
    });
    for (const [name, content] of parts) {
      const entry = new ZipDeflate(name, { level: 1 });
      zip.add(entry);
      if (typeof content === 'string') entry.push(strToU8(content), true);
      else for (let i = 0; i < content; i += 1) entry.push(block, i === content - 1);
    }
    zip.end();
    return new Uint8Array(Buffer.concat(chunks));
  };
  // Every part's size in the archive's directory (what a reader trusts) set to 1 KiB.
  const declaringSmall = (zip) => {
    const out = zip.slice();
    const view = new DataView(out.buffer);
    for (let at = 0; at + 4 <= out.length; at += 1)
      if (view.getUint32(at, true) === 0x02014b50) view.setUint32(at + 24, 1024, true);
    return out;
  };
  const manyParts = archive(Array.from({ length: 16 }, (_, n) => [`word/part${n + 1}.xml`, 50]));
  const hidden = archive([
    [
      '[Content_Types].xml',
      '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/></Types>',
    ],
    [
      '_rels/.rels',
      '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.bin"/></Relationships>',
    ],
    ['word/document.bin', 256],
  ]);
  for (const [name, bytes] of [
    ['800 MiB in 16 parts of 50 MiB', manyParts],
    ['800 MiB in 16 parts, each declared 1 KiB', declaringSmall(manyParts)],
    ['a 256 MiB main part not named as XML', hidden],
  ]) {
    const start = performance.now();
    const outcome = await extractDocumentText({ name: 'bomb.docx', bytes }).then(
      () => 'not refused',
      (error) => `refused (${error?.code ?? error})`,
    );
    console.log(
      `docx bomb, ${name} (${(bytes.length / 1024).toFixed(0)} KB): ${outcome} in ${(performance.now() - start).toFixed(0)} ms`,
    );
  }
}
