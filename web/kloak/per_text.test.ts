import { describe, expect, it } from 'vitest';
import { type Answers, oncePerScope, perText, withTextScope } from './per_text';

describe('oncePerScope', () => {
  it('works a value out once within a collect and keeps nothing after it', () => {
    const asked: string[] = [];
    const judge = (word: string) =>
      oncePerScope('test', word, () => {
        asked.push(word);
        return word.length > 3;
      });
    withTextScope('Tamsin met Tamsin', () => {
      expect([judge('Tamsin'), judge('met'), judge('Tamsin')]).toEqual([true, false, true]);
    });
    withTextScope('Tamsin again', () => judge('Tamsin'));
    judge('Tamsin');
    expect(asked).toEqual(['Tamsin', 'met', 'Tamsin', 'Tamsin']);
  });

  // An undefined answer is kept as well as any other, and given back as undefined.
  it.each([
    ['true', true],
    ['false', false],
    ['undefined', undefined],
    ['null', null],
    ['zero', 0],
    ['an empty string', ''],
  ])('keeps an answer that is %s', (_, answer) => {
    let asked = 0;
    const judge = (word: string) =>
      oncePerScope('kinds', word, () => {
        asked++;
        return answer;
      });
    withTextScope('Tamsin', () => {
      expect([judge('Tamsin'), judge('Tamsin')]).toEqual([answer, answer]);
    });
    expect(asked).toBe(1);
  });

  it('shares answers between the scopes of one long text, but not its texts', () => {
    const asked: string[] = [];
    const judge = (word: string) =>
      oncePerScope('test', word, () => {
        asked.push(word);
        return true;
      });
    const words = (text: string) => perText('words', text, () => text.split(' '));
    const answers: Answers = new Map();
    const pieces = ['Tamsin met Ansel', 'Ansel met Tamsin'];
    const split = pieces.map((piece) =>
      withTextScope(piece, () => (words(piece).forEach(judge), words(piece)), answers),
    );
    expect(split).toEqual([
      ['Tamsin', 'met', 'Ansel'],
      ['Ansel', 'met', 'Tamsin'],
    ]);
    expect(asked).toEqual(['Tamsin', 'met', 'Ansel']);
    withTextScope('Tamsin', () => judge('Tamsin'));
    expect(asked).toEqual(['Tamsin', 'met', 'Ansel', 'Tamsin']);
  });
});
