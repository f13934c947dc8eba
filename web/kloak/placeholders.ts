// Placeholder forms: the wire form that leaves the device ("[TOKEN_n]"), the display
// form shown on screen ("[Kloak_n]") and the typed forms of earlier versions (read only).
import type { EntityType, PlaceholderMapping } from './types';
import { isFloorType } from './types';
import type { PlaceholderVault } from './vault';
import type { ViewSettings } from './view_settings';

export function wirePlaceholder(prefix: string, n: number): string {
  return `[${prefix}_${n}]`;
}

export function toDisplayPlaceholders(text: string): string {
  return text.replace(/\[([A-Za-z][A-Za-z0-9_]*)_(\d+)\]/g, (_m, _word: string, digits: string) => `[Kloak_${digits}]`);
}

export function toWirePlaceholders(text: string): string {
  return text.replace(/\[kloak_(\d+)\]/gi, (_m, digits: string) => `[TOKEN_${digits}]`);
}

// The closing bracket is part of each placeholder, so [TOKEN_1] never touches [TOKEN_10].
export function restoreText(text: string, vault: PlaceholderVault): string {
  let out = text;
  for (const mapping of vault.all()) {
    if (mapping.rehydratable) out = out.split(mapping.placeholder).join(mapping.original);
  }
  return out;
}

export function renderForView(text: string, settings: ViewSettings, restore: (text: string) => string): string {
  if (settings.viewMode === 'restored') return toDisplayPlaceholders(restore(text));
  return toDisplayPlaceholders(text);
}

export function showsRestored(mapping: PlaceholderMapping | undefined, settings: ViewSettings): boolean {
  return (
    settings.viewMode === 'restored' &&
    mapping !== undefined &&
    !isFloorType(mapping.type) &&
    !settings.extraNonRehydratable.has(mapping.type)
  );
}

const legacyPrefixes: ReadonlyArray<[string, EntityType]> = [
  ['[EMAIL_', 'EMAIL'],
  ['[PHONE_', 'PHONE'],
  ['[CARD_', 'CARD_NUMBER'],
  ['[SSN_', 'SSN'],
  ['[DOB_', 'DOB'],
  ['[DATE_', 'DATE'],
  ['[ADDRESS_', 'ADDRESS'],
];

export function legacyPlaceholderType(placeholder: string): EntityType {
  for (const [prefix, type] of legacyPrefixes) if (placeholder.startsWith(prefix)) return type;
  return 'PERSON_NAME';
}
