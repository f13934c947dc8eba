import { describe, expect, it } from 'vitest';
import { zipSync, zlibSync, strToU8 } from 'fflate';
import { replyDocx } from './docx_writer';
import { docxWithinLimits } from './docx_inflate_guard';
import { pdfWithinLimits } from './pdf_inflate_guard';
import {
  cleanupExtractedText,
  detectKind,
  detectKindFromBytes,
  extractDocumentText,
  ExtractError,
  MESSAGES,
  PAGE_SEPARATOR,
} from './extract';
import type { PdfLib } from './pdf_text';
import { scaled } from '../lib/testing/time';

const bytes = (text: string) => new TextEncoder().encode(text);

// A pdf.js stand-in: pages as lists of text items, each page streamed in two chunks; an item
// written with a final line feed ends its line.
function fakePdf(pages: string[][], failures = 0): PdfLib & { opened: number } {
  const lib = {
    opened: 0,
    getDocument() {
      lib.opened += 1;
      const fail = lib.opened <= failures;
      return {
        promise: fail
          ? Promise.reject(new Error('worker hiccup'))
          : Promise.resolve({
              numPages: pages.length,
              destroy() {},
              async getPage(n: number) {
                const items = pages[n - 1].map((str) =>
                  str.endsWith('\n') ? { str: str.slice(0, -1), hasEOL: true } : { str },
                );
                const chunks = [{ items: items.slice(0, 1) }, { items: items.slice(1) }];
                return {
                  streamTextContent: () => ({
                    getReader: () => ({
                      read: async () => (chunks.length ? { done: false, value: chunks.shift() } : { done: true }),
                    }),
                  }),
                };
              },
            }),
      };
    },
  };
  return lib;
}

describe('detectKind', () => {
  it.each([
    ['notes.TXT', '', 'txt'],
    ['a.text', '', 'txt'],
    ['blob', 'text/plain', 'txt'],
    ['Report.PDF', '', 'pdf'],
    ['blob', 'application/pdf', 'pdf'],
    ['a.docx', '', 'docx'],
    ['blob', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', 'docx'],
    ['notes.md', '', null],
    ['a.doc', 'application/msword', null],
  ])('%s (%s) is %s', (name, type, kind) => {
    expect(detectKind(name, type)).toBe(kind);
  });

  it('reads a PDF only from at least five bytes that begin %PDF', () => {
    expect(detectKindFromBytes(bytes('%PDF-'))).toBe('pdf');
    expect(detectKindFromBytes(bytes('%PDF'))).toBeNull();
    expect(detectKindFromBytes(bytes('PK\u0003\u0004x'))).toBeNull();
  });
});

describe('cleanupExtractedText', () => {
  it.each([
    ['docu-\nment', 'document'],
    ['Anti-\nVirus', 'Anti-Virus'],
    ['ab-\ncd', 'ab-cd'],
    ['docu- \r\n  ment', 'document'],
    ['T h ere', 'There'],
    ['d é cision', 'décision'],
    ["it ' s", "it's"],
    ['a  \t b', 'a b'],
    ['a\n\n\n\nb', 'a\n\nb'],
    ['  padded  ', 'padded'],
  ])('%j becomes %j', (input, output) => {
    expect(cleanupExtractedText(input)).toBe(output);
  });

  it('cleans page by page and drops empty pages', () => {
    expect(cleanupExtractedText('one  \f \f two')).toBe(`one${PAGE_SEPARATOR}two`);
  });

  // A run of letters with no hyphen, or of white space with no apostrophe, was tried again from
  // each of its characters: a page of 600,000 such characters took minutes (300,000 took 90 s).
  // Each rule now starts only where a run starts.
  const LONG = 600_000;
  it.each([
    ['letters without a hyphen', 'x'.repeat(LONG) + ' end', 'x'.repeat(LONG) + ' end'],
    ['a long word broken at a line end', 'x'.repeat(LONG) + '-\nyz', 'x'.repeat(LONG) + 'yz'],
    ['white space without an apostrophe', `a${' '.repeat(LONG)}b`, 'a b'],
    ['white space before an apostrophe', `it${' '.repeat(LONG)}'s`, "it's"],
  ])('a page of %s is cleaned in one pass', (_, input, output) => {
    expect(cleanupExtractedText(input)).toBe(output);
  });
});

describe('extractDocumentText', () => {
  it('reads text files as UTF-8 without failing on bad bytes', async () => {
    const result = await extractDocumentText({ name: 'notes.TXT', bytes: new Uint8Array([0x68, 0x69, 0xff, 0x0a]) });
    expect(result).toEqual({ text: 'hi\uFFFD', kind: 'txt' });
  });

  it('keeps the pages with text apart by the separator', async () => {
    const pdf = fakePdf([['page', 'one'], [], ['page  three'], ['  '], ['five']]);
    const result = await extractDocumentText({ name: 'a.pdf', bytes: bytes('%PDF-1.4') }, { loadPdf: async () => pdf });
    expect(result).toEqual({ text: ['page one', 'page three', 'five'].join(PAGE_SEPARATOR), kind: 'pdf' });
  });

  it("keeps a PDF page's lines as lines, so a value never runs into the next line's label", async () => {
    const pdf = fakePdf([['Name: Tamsin Quellby\n', 'IBAN:', ' DE89 3704\n', 'Total', '12\n', '\n', 'Thanks']]);
    const result = await extractDocumentText({ name: 'a.pdf', bytes: bytes('%PDF-1.4') }, { loadPdf: async () => pdf });
    expect(result.text).toBe('Name: Tamsin Quellby\nIBAN: DE89 3704\nTotal 12\n\nThanks');
  });

  it('reads a file without a known name by its first bytes', async () => {
    const pdf = fakePdf([['scanned']]);
    const result = await extractDocumentText(
      { name: 'scan.bin', bytes: bytes('%PDF-1.7') },
      { loadPdf: async () => pdf },
    );
    expect(result.kind).toBe('pdf');
  });

  it('tries a PDF once more when the first reading fails', async () => {
    const pdf = fakePdf([['second try']], 1);
    const result = await extractDocumentText({ name: 'a.pdf', bytes: bytes('%PDF-') }, { loadPdf: async () => pdf });
    expect(result.text).toBe('second try');
    expect(pdf.opened).toBe(2);
  });

  const failures: [string, () => Promise<unknown>, keyof typeof MESSAGES][] = [
    ['an unknown kind', () => extractDocumentText({ name: 'scan.bin', bytes: bytes('hello') }), 'unsupported'],
    ['an empty text file', () => extractDocumentText({ name: 'a.txt', bytes: bytes('  \n') }), 'failed'],
    [
      'a PDF without a text layer',
      () => extractDocumentText({ name: 'a.pdf', bytes: bytes('%PDF-') }, { loadPdf: async () => fakePdf([[''], []]) }),
      'empty',
    ],
    [
      'a PDF failing twice',
      () => extractDocumentText({ name: 'a.pdf', bytes: bytes('%PDF-') }, { loadPdf: async () => fakePdf([['x']], 2) }),
      'failed',
    ],
    ['a DOCX that is not a ZIP', () => extractDocumentText({ name: 'a.docx', bytes: bytes('not a zip') }), 'failed'],
    [
      'a DOCX without text',
      async () => extractDocumentText({ name: 'a.docx', bytes: replyDocx('   ').slice(0, 0) }),
      'failed',
    ],
  ];
  it.each(failures)('%s fails with its text', async (_, run, code) => {
    const error = await run().then(
      () => null,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ExtractError);
    expect((error as ExtractError).code).toBe(code);
    expect((error as ExtractError).userMessage).toBe(MESSAGES[code]);
  });

  it('reads a real DOCX through mammoth', async () => {
    const docx = replyDocx('# Minutes\n\nR&D met on **Monday**.\n\n- item');
    const result = await extractDocumentText({ name: 'minutes.docx', bytes: docx });
    expect(result.kind).toBe('docx');
    expect(result.text).toContain('R&D met on Monday.');
  });

  it('passes a pdf.js loading failure through unchanged', async () => {
    const broken = new Error('chunk failed');
    await expect(
      extractDocumentText({ name: 'a.pdf', bytes: bytes('%PDF-') }, { loadPdf: () => Promise.reject(broken) }),
    ).rejects.toBe(broken);
  });
});

describe('docx inflate guard', () => {
  it(
    'refuses an XML part that inflates past 64 MiB at a high ratio, before mammoth',
    async () => {
      const bomb = zipSync({ 'word/document.xml': [new Uint8Array(65 * 1024 * 1024), { level: 1 }] });
      expect(bomb.length).toBeLessThan(1024 * 1024);
      expect(docxWithinLimits(bomb)).toBe(false);
      const error = await extractDocumentText({ name: 'bomb.docx', bytes: bomb }).catch((e: ExtractError) => e);
      expect((error as ExtractError).code).toBe('failed');
    },
    scaled(60_000),
  );

  it('lets ordinary documents through', () => {
    expect(docxWithinLimits(zipSync({ 'word/document.xml': strToU8('<w:document/>') }))).toBe(true);
  });

  // Small limits stand in for 64 MiB, so that each archive shows its case in a few kilobytes.
  const limits = { maxBytes: 64 * 1024, maxRatio: 200 };
  const zeros = (kib: number) => new Uint8Array(kib * 1024);
  const noise = (kib: number) => Uint8Array.from({ length: kib * 1024 }, (_, i) => (i * 2654435761) >>> 24);
  // Every size the archive declares for its parts (local headers and directory) set to `size`.
  const declaring = (zip: Uint8Array, size: number): Uint8Array => {
    const out = zip.slice();
    const view = new DataView(out.buffer);
    for (let at = 0; at + 4 <= out.length; at += 1) {
      const signature = view.getUint32(at, true);
      if (signature === 0x04034b50) view.setUint32(at + 22, size, true);
      if (signature === 0x02014b50) view.setUint32(at + 24, size, true);
    }
    return out;
  };
  // The packed bytes of the first part spoilt, so that only its declared size can tell.
  const spoilt = (zip: Uint8Array): Uint8Array => {
    const out = zip.slice();
    for (let at = 60; at < 90; at += 1) out[at] ^= 0xff;
    return out;
  };
  it.each([
    ['a part declared past the limits, refused unread', spoilt(zipSync({ 'word/document.xml': zeros(200) })), false],
    [
      'parts each within the limits that declare more together',
      zipSync(Object.fromEntries([1, 2, 3, 4].map((n) => [`word/part${n}.xml`, zeros(40)]))),
      false,
    ],
    [
      'a part that inflates past the size it declares',
      declaring(zipSync({ 'word/document.xml': zeros(200) }), 100),
      false,
    ],
    [
      'a hidden part that is not named as XML, declared small',
      declaring(zipSync({ 'word/document.xml': zeros(1), 'word/media/blob.bin': zeros(200) }), 1024),
      false,
    ],
    [
      'a large part at a low ratio (a photo)',
      zipSync({ 'word/document.xml': strToU8('<w:document/>'), 'word/media/photo.png': noise(200) }),
      true,
    ],
    ['an archive that does not read, left to mammoth', bytes('PK\u0003\u0004 not really'), true],
  ])('%s', (_name, archive, within) => {
    expect(docxWithinLimits(archive, limits)).toBe(within);
  });
});

// A PDF whose objects are Flate streams of the given sizes of zeros, and one plain stream.
function pdfWithStreams(sizes: number[], filter = '/FlateDecode'): Uint8Array {
  const parts: Uint8Array[] = [bytes('%PDF-1.5\n')];
  sizes.forEach((size, i) => {
    const packed = zlibSync(new Uint8Array(size), { level: 9 });
    parts.push(bytes(`${i + 1} 0 obj\n<< /Length ${packed.length} /Filter ${filter} >>\nstream\n`));
    parts.push(packed, bytes('\nendstream\nendobj\n'));
  });
  parts.push(bytes('9 0 obj\n<< /Length 5 >>\nstream\nBT ET\nendstream\nendobj\n%%EOF\n'));
  return new Uint8Array(Buffer.concat(parts));
}

describe('pdf inflate guard', () => {
  const limits = { streamBytes: 1024 * 1024, totalBytes: 1536 * 1024 };
  it.each([
    ['one stream past the stream limit', [2 * 1024 * 1024], '/FlateDecode', false],
    ['streams together past the total', [900 * 1024, 900 * 1024], '/FlateDecode', false],
    ['the short filter name in a filter list', [2 * 1024 * 1024], '[/Fl]', false],
    ['streams within both limits', [900 * 1024, 500 * 1024], '/FlateDecode', true],
    ['a stream of another filter, left to pdf.js', [2 * 1024 * 1024], '/LZWDecode', true],
  ] as const)('%s', async (_, sizes, filter, within) => {
    const pdf = pdfWithStreams([...sizes], filter);
    expect(await pdfWithinLimits(pdf, limits)).toBe(within);
    const lib = fakePdf([['Text of the page']]);
    const read = extractDocumentText({ name: 'a.pdf', bytes: pdf }, { loadPdf: async () => lib, pdfLimits: limits });
    if (within) expect((await read).text).toBe('Text of the page');
    else {
      expect(await read.catch((e: ExtractError) => e.code)).toBe('failed');
      expect(lib.opened).toBe(0);
    }
  });

  it('a damaged stream is left to pdf.js', async () => {
    const pdf = bytes('%PDF-1.5\n1 0 obj\n<< /Filter /FlateDecode >>\nstream\nnot zlib at all\nendstream\n');
    expect(await pdfWithinLimits(pdf, limits)).toBe(true);
  });
});
