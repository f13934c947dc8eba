import { describe, expect, it } from 'vitest';
import type { DisplayRun } from '../display_runs';
import { isAccuracyFooter, replyPlainText, reservedPhotoWidth } from './photo_facts';

describe('photo facts', () => {
  it('reserves the width of a photo at its aspect ratio', () => {
    expect(reservedPhotoWidth({ width: 800, height: 400 })).toBe('min(840px, 140vw)');
    expect(reservedPhotoWidth({ width: 300, height: 900 })).toBe('min(140px, 23.33vw)');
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
