import { describe, expect, it } from 'vitest';
import {
  asksForDeepReview,
  attachmentLabel,
  buildPrompt,
  clipAttachmentBlocks,
  clipFileBlock,
  clipMarker,
  fileBadge,
  imageRequestFields,
  isLongDocument,
  isScannedDocument,
  looksScanned,
  noReadableTextNote,
  safeFileName,
  shortFileName,
  splitFilePills,
} from './prompt';

const lines = (n: number, width = 79) =>
  Array.from({ length: n }, (_, i) => `${String(i).padStart(6, '0')} ${'x'.repeat(width - 7)}`).join('\n');

describe('buildPrompt', () => {
  it('sends a typed display placeholder in wire form', () => {
    expect(buildPrompt('  Tell [Kloak_3] hi ', [])).toEqual({ raw: 'Tell [TOKEN_3] hi', display: 'Tell [Kloak_3] hi' });
  });

  it('labels attachments without their real names and shows file pills', () => {
    const prompt = buildPrompt('', [
      { name: 'Secret [plan] for Jan.pdf', text: 'The plan reads well enough.' },
      { name: 'notes', text: 'Second file text.' },
      { name: 'photo.jpg', text: 'abc', image: { mime: 'image/jpeg', data: 'AAAA' } },
    ]);
    expect(prompt.raw).toBe(
      [
        'Summarize the attached document.',
        '',
        'Attached file: attached.pdf\nThe plan reads well enough.',
        '',
        'Attached file: attached-2.txt\nSecond file text.',
        '',
        'Attached image: attached-3.jpg',
      ].join('\n'),
    );
    expect(prompt.display).toBe(
      'Summarize the attached document.\n[FILE:Secret plan for Jan.pdf]\n[FILE:notes]\n[FILE:photo.jpg]',
    );
  });

  it.each([
    ['1234567', `Attached file: attached.txt\n${noReadableTextNote}`],
    ['12345678', 'Attached file: attached.txt\n12345678'],
    ['one prostectomy', 'Attached file: attached.txt\none prostatectomy'],
  ])('a file read as %j becomes its block', (text, block) => {
    expect(buildPrompt('Read', [{ name: 'a.txt', text }]).raw).toBe(`Read\n\n${block}`);
  });

  it('clips an 84,001-character file to its header, beginning, marker and end', () => {
    const text = lines(1100).slice(0, 84_001);
    const raw = buildPrompt('Go', [{ name: 'big.txt', text }]).raw;
    const block = raw.slice('Go\n\n'.length);
    expect(block.length).toBeLessThanOrEqual(84_000);
    expect(block.startsWith('Attached file: attached.txt\n000000 ')).toBe(true);
    expect(block).toContain(`${clipMarker}\n`);
    expect(block.endsWith(text.slice(-50))).toBe(true);
  });
});

describe('clipping', () => {
  it("keeps a court opinion's conclusion in the tail even when it is not at the end", () => {
    const body = `UNITED STATES COURT OF APPEALS\n${lines(400)}\nCONCLUSION\nWe affirm the judgment below.\n${lines(300)}`;
    const clipped = clipFileBlock(body, 20_000);
    expect(clipped.length).toBeLessThanOrEqual(20_000);
    expect(clipped).toContain('CONCLUSION\nWe affirm');
  });

  it('shares the room between two attachment blocks', () => {
    const text = `Ask\n\nAttached file: attached.txt\n${lines(50)}\n\nAttached file: attached-2.txt\n${lines(500)}`;
    const clipped = clipAttachmentBlocks(text, 20_000);
    expect(clipped.length).toBeLessThanOrEqual(20_000);
    expect(clipped).toContain(lines(50));
    expect(clipped).toContain('\n\nAttached file: attached-2.txt\n000000');
    expect(clipped).toContain(clipMarker);
  });
});

describe('names and badges', () => {
  it.each([
    ['a[b]\nc   d.txt', 'ab c d.txt'],
    ['   ', 'document.txt'],
  ])('safeFileName(%j) = %j', (name, safe) => expect(safeFileName(name)).toBe(safe));

  it.each([
    ['report.final.PDF', 0, 'attached.PDF'],
    ['notes', 1, 'attached-2.txt'],
    ['x.toolongextension', 2, 'attached-3.toolong'],
  ])('attachmentLabel(%j, %i) = %j', (name, index, label) => expect(attachmentLabel(name, index)).toBe(label));

  it('badges, short names and pills', () => {
    expect(fileBadge('a.jpeg')).toEqual({ badge: 'JPG', kind: 'image' });
    expect(fileBadge('a.docx')).toEqual({ badge: 'DOCX', kind: 'doc' });
    expect(fileBadge('noext')).toEqual({ badge: 'FILE', kind: 'file' });
    expect(shortFileName('abcdefghijklmno.pdf')).toBe('abcde...klmno.pdf');
    expect(shortFileName('short.pdf')).toBe('short.pdf');
    expect(splitFilePills('Hi\n[FILE:a.pdf]\n[FILE:]')).toEqual([
      { kind: 'text', text: 'Hi\n' },
      { kind: 'file', name: 'a.pdf' },
      { kind: 'text', text: '\n' },
      { kind: 'file', name: 'document.txt' },
    ]);
  });
});

describe('classifiers', () => {
  const pages = (count: number, each: number) => Array.from({ length: count }, () => 'w'.repeat(each)).join('\f');

  it.each([
    { name: '16 pages of 16,000 characters is scanned, not long', text: pages(16, 1000), scanned: true, long: false },
    { name: '30,000 characters on one page is long', text: 'w'.repeat(30_000), scanned: false, long: true },
    { name: '16 pages of 2,000 characters is long by pages', text: pages(16, 2000), scanned: false, long: true },
    { name: 'empty text is scanned', text: '', scanned: true, long: false },
  ])('$name', ({ text, scanned, long }) => {
    expect(looksScanned(text)).toBe(scanned);
    expect(isScannedDocument({ name: 'a.pdf', text })).toBe(scanned);
    expect(isLongDocument(text)).toBe(long);
  });

  it.each([
    ['Summarise', true],
    ['summary please', true],
    ['summarize the risks in it', false],
    ['', true],
    ['Can you give me a deep dive', true],
    ['analyze the entire document', true],
    ['revew', true],
    ['overvie', true],
    ['What does clause 4 say?', false],
  ])('asksForDeepReview(%j) = %s', (text, expected) => expect(asksForDeepReview(text)).toBe(expected));
});

describe('imageRequestFields', () => {
  const a = { mime: 'image/png', data: 'AAAA' };
  const b = { mime: 'image/jpeg', data: 'BBBB' };
  it.each([
    ['no image', [{}], {}],
    ['an image in the second slot only', [{}, { image: a }], { image: a }],
    ['an image without data', [{ image: { mime: 'image/png', data: '' } }, { image: b }], { image: b }],
    ['two images, in slot order', [{ image: a }, { image: b }], { image: a, extraImages: [b] }],
  ])('%s', (_case, attachments, fields) => expect(imageRequestFields(attachments)).toEqual(fields));
});
