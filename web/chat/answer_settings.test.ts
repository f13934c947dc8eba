import { describe, expect, it } from 'vitest';
import { STORAGE_KEYS } from '../store/storage_keys';
import { MemoryStorage } from '../store/testing/memory_storage';
import { answerChipLabel, readEffort, readNaturalLevel, storeEffort } from './answer_settings';

function storage(values: Record<string, string>): MemoryStorage {
  const s = new MemoryStorage();
  for (const [key, value] of Object.entries(values)) s.setItem(key, value);
  return s;
}

describe('answer settings as stored', () => {
  it.each([
    [{}, 'auto'],
    [{ [STORAGE_KEYS.thinking]: '1' }, 'thorough'],
    [{ [STORAGE_KEYS.thinking]: '0' }, 'auto'],
    [{ [STORAGE_KEYS.answerEffort]: 'quick', [STORAGE_KEYS.thinking]: '1' }, 'quick'],
    [{ [STORAGE_KEYS.answerEffort]: 'fast', [STORAGE_KEYS.thinking]: '1' }, 'thorough'],
  ])('%j reads as effort %s', (values, effort) => {
    expect(readEffort(storage(values))).toBe(effort);
  });

  it.each([
    [undefined, 'natural_off'],
    ['natural_clean', 'natural_clean'],
    ['natural_plain', 'natural_plain'],
    ['natural_match', 'natural_plain'],
    ['loud', 'natural_off'],
  ])('writing %s reads as %s', (stored, level) => {
    expect(readNaturalLevel(storage(stored ? { [STORAGE_KEYS.naturalWriting]: stored } : {}))).toBe(level);
  });

  it.each([
    ['thorough', '1'],
    ['quick', '0'],
    ['auto', '0'],
  ] as const)('choosing %s sets thinking to %s', (effort, thinking) => {
    const s = storage({ [STORAGE_KEYS.thinking]: effort === 'thorough' ? '0' : '1' });
    storeEffort(s, effort);
    expect([s.getItem(STORAGE_KEYS.answerEffort), s.getItem(STORAGE_KEYS.thinking)]).toEqual([effort, thinking]);
    expect(readEffort(s)).toBe(effort);
  });

  it.each([
    ['auto', 'natural_off', 'Auto', 'Answer: Auto'],
    ['thorough', 'natural_clean', 'Thorough · Clean', 'Answer: Thorough, Clean style'],
    ['quick', 'natural_plain', 'Quick · Natural', 'Answer: Quick, Natural style'],
  ] as const)('the chip for %s and %s reads %j', (effort, level, text, a11y) => {
    expect(answerChipLabel(effort, level)).toEqual({ text, a11y });
  });
});
