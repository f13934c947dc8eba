// Per-conversation view settings: whether placeholders are shown as pills or as
// their originals, and which types stay placeholders even in restored view.
import { STORAGE_KEYS } from '../store/storage_keys';
import { type EntityType, floorTypes, isEntityType } from './types';

export type ViewMode = 'protected' | 'restored';

export interface ViewSettings {
  readonly viewMode: ViewMode;
  readonly extraNonRehydratable: ReadonlySet<EntityType>;
}

export const defaultViewSettings: ViewSettings = Object.freeze({
  viewMode: 'protected' as ViewMode,
  extraNonRehydratable: new Set<EntityType>() as ReadonlySet<EntityType>,
});

export function forceProtectedView(settings: ViewSettings): ViewSettings {
  return settings.viewMode === 'protected' ? settings : { ...settings, viewMode: 'protected' };
}

// The slice of Web Storage the preference needs; injected so tests and workers can supply their own.
export interface PreferenceStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function filterKeptTypes(values: readonly unknown[]): EntityType[] {
  const kept: EntityType[] = [];
  for (const v of values) {
    if (isEntityType(v) && !floorTypes.has(v) && !kept.includes(v)) kept.push(v);
  }
  return kept;
}

// Missing, empty, unparsable or unreadable reads as no preference.
export function keptTypesPref(
  storage: PreferenceStorage,
  key: string = STORAGE_KEYS.keepTokens,
): EntityType[] | undefined {
  try {
    const raw = storage.getItem(key);
    if (!raw) return undefined;
    const parsed: unknown = JSON.parse(raw);
    if (!Array.isArray(parsed)) return undefined;
    const kept = filterKeptTypes(parsed);
    return kept.length > 0 ? kept : undefined;
  } catch {
    return undefined;
  }
}

export function saveKeptTypesPref(
  storage: PreferenceStorage,
  types: readonly unknown[],
  key: string = STORAGE_KEYS.keepTokens,
): void {
  try {
    storage.setItem(key, JSON.stringify(filterKeptTypes(types)));
  } catch {
    // A storage failure only loses the preference.
  }
}

// The view settings a chat screen opens with: the preference wins over a restored chat's set,
// a restored set seeds a missing preference, and every chat opens in protected view.
export function openingViewSettings(
  restored: ViewSettings | undefined,
  storage: PreferenceStorage,
  key: string = STORAGE_KEYS.keepTokens,
): ViewSettings {
  const pref = keptTypesPref(storage, key);
  let settings: ViewSettings;
  if (restored) {
    if (pref) settings = { ...restored, extraNonRehydratable: new Set(pref) };
    else {
      if (restored.extraNonRehydratable.size > 0) saveKeptTypesPref(storage, [...restored.extraNonRehydratable], key);
      settings = restored;
    }
  } else {
    settings = pref ? { ...defaultViewSettings, extraNonRehydratable: new Set(pref) } : defaultViewSettings;
  }
  return forceProtectedView(settings);
}
