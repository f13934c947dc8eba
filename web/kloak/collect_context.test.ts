import { describe, expect, it } from 'vitest';
import { type Answers, type CollectContext, answerOnce, collectContext, perText } from './collect_context';

describe('answerOnce', () => {
  it('works a value out once within a collect and keeps nothing after it', () => {
    const asked: string[] = [];
    const judge = (ctx: CollectContext | undefined, word: string) =>
      answerOnce(ctx, 'test', word, () => {
        asked.push(word);
        return word.length > 3;
      });
    const first = collectContext('Tamsin met Tamsin');
    expect([judge(first, 'Tamsin'), judge(first, 'met'), judge(first, 'Tamsin')]).toEqual([true, false, true]);
    judge(collectContext('Tamsin again'), 'Tamsin');
    judge(undefined, 'Tamsin');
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
    const ctx = collectContext('Tamsin');
    const judge = (word: string) =>
      answerOnce(ctx, 'kinds', word, () => {
        asked++;
        return answer;
      });
    expect([judge('Tamsin'), judge('Tamsin')]).toEqual([answer, answer]);
    expect(asked).toBe(1);
  });

  it('shares answers between the contexts of one long text, but not its texts', () => {
    const asked: string[] = [];
    const judge = (ctx: CollectContext) => (word: string) =>
      answerOnce(ctx, 'test', word, () => {
        asked.push(word);
        return true;
      });
    const words = (ctx: CollectContext, text: string) => perText(ctx, 'words', text, () => text.split(' '));
    const answers: Answers = new Map();
    const pieces = ['Tamsin met Ansel', 'Ansel met Tamsin'];
    const split = pieces.map((piece) => {
      const ctx = collectContext(piece, answers);
      return (words(ctx, piece).forEach(judge(ctx)), words(ctx, piece));
    });
    expect(split).toEqual([
      ['Tamsin', 'met', 'Ansel'],
      ['Ansel', 'met', 'Tamsin'],
    ]);
    expect(asked).toEqual(['Tamsin', 'met', 'Ansel']);
    judge(collectContext('Tamsin'))('Tamsin');
    expect(asked).toEqual(['Tamsin', 'met', 'Ansel', 'Tamsin']);
  });
});
