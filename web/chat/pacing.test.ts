import { describe, expect, it } from 'vitest';
import { paceStream } from './pacing';

async function paced(pieces: string[]) {
  async function* source() {
    for (const piece of pieces) {
      yield piece;
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  }
  const updates: { shown: string; added: string }[] = [];
  const whole = await paceStream(source(), (shown, added) => updates.push({ shown, added }), undefined, {
    sleep: () => Promise.resolve(),
  });
  return { whole, updates };
}

describe('pacing for a reader that only appends', () => {
  it('hands over exactly the text added since the previous update', async () => {
    const { whole, updates } = await paced(['One sentence here, ', 'and another one.\nA second ', 'line ends.']);
    expect(whole).toBe('One sentence here, and another one.\nA second line ends.');
    let joined = '';
    for (const { shown, added } of updates) {
      joined += added;
      expect(joined).toBe(shown);
    }
    expect(joined).toBe(whole);
  });

  it.each([
    ['a link start split across pieces', ['Look ![Pho', 'to](data:image/png;base64,', 'AAAA', 'AAAA) done and more']],
    ['a target split across pieces', ['Look ![Photo](data:ima', 'ge/png;base64,AAAA', 'AAAA) done and more']],
  ])('holds back an inline photo until it is whole: %s', async (_name, pieces) => {
    const { updates } = await paced(pieces);
    for (const { shown } of updates) {
      const start = shown.indexOf('![Photo](data:image/');
      if (start >= 0) expect(shown.indexOf(')', start)).toBeGreaterThan(start);
    }
    // What was held back arrives with the update that shows the closed link.
    expect(updates.map((u) => u.added).join('')).toBe(pieces.join(''));
  });
});
