// The appearance preference and the theme attribute the style sheet reads. The page's boot
// script applies the stored value before anything is drawn; the application applies it again at
// start and on every choice, without a reload.
import { STORAGE_KEYS } from '../store/storage_keys';

export const APPEARANCES = ['system', 'dark', 'light'] as const;
export type Appearance = (typeof APPEARANCES)[number];

export function normalizeAppearance(value: unknown): Appearance {
  return value === 'dark' || value === 'light' ? value : 'system';
}

export function readAppearance(storage: Pick<Storage, 'getItem'> | undefined): Appearance {
  try {
    return normalizeAppearance(storage?.getItem(STORAGE_KEYS.appearance));
  } catch {
    return 'system';
  }
}

export function storeAppearance(value: Appearance, storage: Pick<Storage, 'setItem'> | undefined): void {
  try {
    storage?.setItem(STORAGE_KEYS.appearance, value);
  } catch {
    // a failed write keeps the choice for this page only
  }
}

export function applyAppearance(
  value: Appearance,
  root: Element | undefined = globalThis.document?.documentElement,
): void {
  root?.setAttribute('data-theme', normalizeAppearance(value));
}
