// The whole-chat PDF as a PDF reader lays it out: poppler places every word by the widths the
// file gives, so a line that runs past the page shows here.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { PdfInk } from './pdf_fonts';
import { chatPdf, chatPdfLines, type ChatLine } from './pdf_writer';
import { testPdfFonts } from './testing/pdf_fonts';

const folder = mkdtempSync(join(tmpdir(), 'orvane-chat-pdf-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

type Word = { text: string; xMin: number; xMax: number };

function laidOut(messages: ChatLine[]): { words: Word[]; qpdf: number } {
  const file = join(folder, `chat-${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(file, chatPdf(messages, testPdfFonts));
  const out = spawnSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  expect(out.status, out.stderr).toBe(0);
  const words = [
    ...out.stdout.matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g),
  ].map((m) => ({
    xMin: Number(m[1]),
    xMax: Number(m[2]),
    text: m[3]
      .replace(/&amp;/g, '&')
      .replace(/&lt;/g, '<')
      .replace(/&gt;/g, '>')
      .replace(/&quot;/g, '"'),
  }));
  return { words, qpdf: spawnSync('qpdf', ['--check', file]).status ?? -1 };
}

const RIGHT_MARGIN = 612 - 48;
const dense = (text: string) => text.replace(/\s+/g, '');

describe('the whole-chat PDF in a reader', () => {
  it.each([
    ['a link of 119 characters', `See https://example.com/${'a'.repeat(95)} for it.`],
    ['a run of the widest letters', `${'W'.repeat(70)} and ${'m'.repeat(70)}`],
    ['long prose', 'The supplier delivers every batch on time, and the buyer pays on receipt. '.repeat(12)],
    ['parentheses and backslashes', `(${'\\'.repeat(60)}) ${'('.repeat(100)}`],
  ])('%s stays within the page and loses nothing', (_name, content) => {
    const { words, qpdf } = laidOut([{ role: 'assistant', content }]);
    expect(qpdf).toBe(0);
    for (const word of words) expect(word.xMax, word.text).toBeLessThanOrEqual(RIGHT_MARGIN + 0.5);
    expect(words.map((w) => w.text).join('')).toBe(dense(`Orvane chat Orvane ${content}`));
  });

  it('draws an attached file as a pill with its badge, never as its marker', () => {
    const long = `${'Quarterly figures '.repeat(8).trim()}.pdf`;
    const content = `Summarise these\n[FILE:Board report.pdf]\n[FILE:${long}]`;
    expect(chatPdfLines([{ role: 'user', content }], new PdfInk(testPdfFonts)).slice(3, 6)).toEqual([
      { text: 'Summarise these' },
      { text: 'Board report.pdf', pill: { badge: 'PDF' } },
      { text: expect.stringMatching(/^Quarterly figures .*\u2026$/), pill: { badge: 'PDF' } },
    ]);
    const { words, qpdf } = laidOut([{ role: 'user', content }]);
    expect(qpdf).toBe(0);
    const text = words.map((w) => w.text).join(' ');
    expect(text).not.toContain('[FILE:');
    expect(text).toContain('PDF Board report.pdf');
    for (const word of words) expect(word.xMax, word.text).toBeLessThanOrEqual(RIGHT_MARGIN + 0.5);
  });
});
