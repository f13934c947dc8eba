// The answer chip's two choices as stored: the effort (with the thinking preference it sets) and
// the natural-writing level; and the chip's label.
import { effortLabel, naturalShort, translate } from '../i18n/index';
import { STORAGE_KEYS } from '../store/storage_keys';

export type Effort = 'auto' | 'quick' | 'thorough';
export type NaturalLevel = 'natural_off' | 'natural_clean' | 'natural_plain';

export const efforts: readonly Effort[] = ['auto', 'quick', 'thorough'];
export const naturalLevels: readonly NaturalLevel[] = ['natural_off', 'natural_clean', 'natural_plain'];

type Storage = { getItem(key: string): string | null; setItem(key: string, value: string): void };

export function readEffort(storage: Storage): Effort {
  const stored = storage.getItem(STORAGE_KEYS.answerEffort);
  if (stored === 'auto' || stored === 'quick' || stored === 'thorough') return stored;
  return storage.getItem(STORAGE_KEYS.thinking) === '1' ? 'thorough' : 'auto';
}

/** Stored at once; thinking is on for "thorough" and off otherwise. */
export function storeEffort(storage: Storage, effort: Effort): void {
  storage.setItem(STORAGE_KEYS.answerEffort, effort);
  storage.setItem(STORAGE_KEYS.thinking, effort === 'thorough' ? '1' : '0');
}

export function readNaturalLevel(storage: Storage): NaturalLevel {
  const stored = storage.getItem(STORAGE_KEYS.naturalWriting);
  if (stored === 'natural_clean' || stored === 'natural_plain') return stored;
  return stored === 'natural_match' ? 'natural_plain' : 'natural_off';
}

export function storeNaturalLevel(storage: Storage, level: NaturalLevel): void {
  storage.setItem(STORAGE_KEYS.naturalWriting, level);
}

/** The chip's text and accessible name: the effort, and the style when it is not "Original". */
export function answerChipLabel(effort: Effort, level: NaturalLevel): { text: string; a11y: string } {
  const label = effortLabel(effort);
  if (level === 'natural_off') return { text: label, a11y: translate('chrome.answer.a11y', { label }) };
  const style = naturalShort(level);
  return { text: `${label} · ${style}`, a11y: translate('chrome.answer.a11yStyle', { label, style }) };
}
