import { describe, expect, it } from 'vitest';
import { oncePerScope, withTextScope } from './per_text';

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
});
