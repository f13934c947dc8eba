// Every letter of the interface's languages survives a PDF: a reader draws it from the embedded
// font and pdftotext gives it back, as do the bullets of a list. The rendered pages are kept in
// build/test-results/pdf-letters/ for a look.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { chatPdf, replyPdf } from './pdf_writer';
import { testPdfFonts } from './testing/pdf_fonts';

const folder = resolve('build/test-results/pdf-letters');
mkdirSync(folder, { recursive: true });

const LINES = [
  'Jürgen Weber, Hauptstraße 5, 80331 München – „Grüße“',
  'Zażółć gęślą jaźń, Łódź, Kraków',
  'Élodie a reçu « l’œuvre » à Noël, où ça ?',
  'Søren Ærø på Østergade, blåbærgrød',
  'Åsa Öberg i Västerås, smörgåsbord',
];
const REPLY = ['## Übersicht', '', ...LINES.flatMap((line) => [line, '']), '- Äpfel', '- Birnen'].join('\n');

const run = (cmd: string, args: string[]) => spawnSync(cmd, args, { encoding: 'utf8' });

function written(name: string, bytes: Uint8Array): string {
  const path = join(folder, `${name}.pdf`);
  writeFileSync(path, bytes);
  return path;
}

describe.each([
  ['reply', () => replyPdf(REPLY, testPdfFonts)],
  ['chat', () => chatPdf([{ role: 'assistant', content: REPLY }], testPdfFonts)],
])('the %s PDF', (name, write) => {
  const path = written(name, write());

  it('gives every letter and bullet back through pdftotext', () => {
    const text = run('pdftotext', [path, '-']);
    expect(text.status, text.stderr).toBe(0);
    const lines = text.stdout.split('\n').map((l) => l.trim());
    for (const line of [...LINES, 'Übersicht', '• Äpfel', '• Birnen']) expect(lines).toContain(line);
    expect(text.stdout).not.toContain('?,');
  });

  it('embeds its fonts as Identity-H subsets, and qpdf finds nothing wrong', () => {
    const check = run('qpdf', ['--check', path]);
    expect(check.status, check.stdout + check.stderr).toBe(0);
    expect(check.stdout + check.stderr).not.toMatch(/WARNING/i);
    const fonts = run('pdffonts', [path]).stdout.split('\n').slice(2).filter(Boolean);
    expect(fonts.length).toBeGreaterThanOrEqual(2);
    for (const font of fonts)
      expect(font).toMatch(/^[A-Z]{6}\+DejaVuSans\S*\s+CID TrueType\s+Identity-H\s+yes yes yes/);
  });

  it('draws the letters on the page', () => {
    const out = join(folder, name);
    const render = run('pdftoppm', ['-r', '60', '-f', '1', '-l', '1', '-gray', '-png', path, out]);
    expect(render.status, render.stderr).toBe(0);
    const png = readFileSync(`${out}-1.png`);
    expect(png.length).toBeGreaterThan(3000);
  });
});
