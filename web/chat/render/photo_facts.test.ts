import { describe, expect, it } from 'vitest';
import type { DisplayRun } from '../display_runs';
import { isAccuracyFooter, pngSize, replyPlainText, reservedPhotoWidth } from './photo_facts';

function png(width: number, height: number, chunk = 'IHDR'): string {
  const header = new Uint8Array(33);
  header.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, ...[...chunk].map((c) => c.charCodeAt(0))]);
  new DataView(header.buffer).setUint32(16, width);
  new DataView(header.buffer).setUint32(20, height);
  return `data:image/png;base64,${btoa(String.fromCharCode(...header))}`;
}

describe('photo facts', () => {
  it('reads a PNG size from its header and reserves its width', () => {
    const size = pngSize(png(800, 400));
    expect(size).toEqual({ width: 800, height: 400 });
    expect(reservedPhotoWidth(size!)).toBe('min(840px, 140vw)');
    expect(reservedPhotoWidth({ width: 300, height: 900 })).toBe('min(140px, 23.33vw)');
  });

  it.each([
    ['a width of 0', png(0, 10)],
    ['a height of 20,000', png(10, 20_000)],
    ['another first chunk', png(10, 10, 'IDAT')],
    ['a JPEG', `data:image/jpeg;base64,${'/9j/'.padEnd(44, 'A')}`],
    ['data that is not Base64', 'data:image/png;base64,!!!!'],
  ])('reserves nothing for %s', (_name, data) => {
    expect(pngSize(data)).toBeUndefined();
  });

  const pill: DisplayRun = { kind: 'pii', text: 'Tamsin', placeholder: '[N_1]', type: 'PERSON_NAME', restored: true };
  const text = (t: string): DisplayRun => ({ kind: 'text', text: t });
  it.each([
    ['blank lines around and trailing blanks go', [text('\n \nHi '), pill, text('.  \n\n')], 'Hi Tamsin.'],
    ['a first line of indented code keeps its indentation', [text('\n    x = 1\n    y\n')], '    x = 1\n    y'],
    [
      'code, nested items and a table keep theirs',
      [text('```\nif a:\n    b()\n```\n- Pack\n  - water\n\n| a  | b |\n')],
      '```\nif a:\n    b()\n```\n- Pack\n  - water\n\n| a  | b |',
    ],
  ])('copies the runs as plain text: %s', (_name, runs, want) => {
    expect(replyPlainText(runs)).toBe(want);
  });

  it('knows the accuracy footers', () => {
    expect(
      isAccuracyFooter({
        kind: 'p',
        inlines: [{ kind: 'text', text: '*AI can make mistakes, so verify response accuracy*' }],
      }),
    ).toBe(true);
    expect(isAccuracyFooter({ kind: 'p', inlines: [{ kind: 'text', text: 'Verify accuracy.' }] })).toBe(false);
  });
});
