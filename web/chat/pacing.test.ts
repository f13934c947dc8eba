import { describe, expect, it } from 'vitest';
import { Pacer } from './pacing';

// Each piece added at its own millisecond and let out with everything due by then.
function paced(pieces: string[], pause?: (pending: number) => number) {
  const pacer = new Pacer(pause);
  const updates: { shown: string; added: string }[] = [];
  let shown = '';
  const out = (now: number) => {
    const added = pacer.release(now);
    if (!added) return;
    shown += added;
    updates.push({ shown, added });
  };
  pieces.forEach((piece, k) => {
    pacer.add(piece, k);
    out(k);
  });
  for (let now = pieces.length; pacer.waiting; now += 16) out(now);
  return { shown, updates, pacer };
}

describe('pacing for a reader that only appends', () => {
  it('lets out exactly the text added, in order', () => {
    const pieces = ['One sentence here, ', 'and another one.\nA second ', 'line ends.'];
    const { shown, updates } = paced(pieces);
    expect(shown).toBe(pieces.join(''));
    expect(updates.length).toBeGreaterThan(1);
  });

  it.each([
    ['a link start split across pieces', ['Look ![Pho', 'to](data:image/png;base64,', 'AAAA', 'AAAA) done and more']],
    ['a target split across pieces', ['Look ![Photo](data:ima', 'ge/png;base64,AAAA', 'AAAA) done and more']],
  ])('holds back an inline photo until it is whole: %s', (_name, pieces) => {
    const { updates } = paced(pieces, () => 0);
    for (const { shown } of updates) {
      const start = shown.indexOf('![Photo](data:image/');
      if (start >= 0) expect(shown.indexOf(')', start)).toBeGreaterThan(start);
    }
    // What was held back arrives with the update that shows the closed link.
    expect(updates.map((u) => u.added).join('')).toBe(pieces.join(''));
  });

  it.each([
    { name: 'after the last pause ran out, at once', idle: 10, first: 'Two ' },
    { name: 'while the last pause runs, when it ends', idle: 3, first: '' },
  ])('text after a wait comes $name', ({ idle, first }) => {
    const pacer = new Pacer();
    pacer.add('One ', 0);
    expect(pacer.release(0)).toBe('One ');
    expect(pacer.waiting).toBe(false);
    // The pause after 'One ' is 6 ms, as little waits.
    pacer.add('Two ', idle);
    expect(pacer.release(idle)).toBe(first);
    expect(pacer.release(6)).toBe(first ? '' : 'Two ');
  });
});
