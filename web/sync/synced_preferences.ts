// The preferences that are the same on every linked device: which values each accepts, and how
// an incoming value is written to this device's preference keys. Two of them would weaken
// privacy here, and are only suggested when this device chose the safer value itself.
import { storeLanguageSetting } from '../i18n/setting';
import { STORAGE_KEYS } from '../store/storage_keys';
import { SETTINGS_SYNCED_EVENT } from '../store/setting_changes';

// Synced keys are wire names shared with the phone ("persona" + ".v1"); they are built here so
// that no screen text lookup mistakes them for catalogue keys.
const wire = <N extends string>(name: N): `${N}.v1` => `${name}.v1`;

export const SYNCED_KEYS = {
  persona: wire('persona'),
  naturalWriting: wire('naturalWriting'),
  answerEffort: wire('answerEffort'),
  thinking: wire('thinking'),
  language: wire('language'),
  speakVoice: wire('speakVoice'),
  startMode: wire('startMode'),
  kloakWebSearch: wire('kloakWebSearch'),
  openHistory: wire('openHistory'),
} as const;

type Check = (value: unknown) => boolean;
const oneOf =
  (...values: string[]): Check =>
  (v) =>
    typeof v === 'string' && values.includes(v);
const isBoolean: Check = (v) => typeof v === 'boolean';

export const SYNCED_SETTINGS: Record<string, Check> = {
  [SYNCED_KEYS.persona]: oneOf('companion', 'direct', 'coach', 'familiar'),
  [SYNCED_KEYS.naturalWriting]: oneOf('natural_off', 'natural_clean', 'natural_plain'),
  [SYNCED_KEYS.answerEffort]: oneOf('auto', 'quick', 'thorough'),
  [SYNCED_KEYS.thinking]: isBoolean,
  [SYNCED_KEYS.language]: (v) => v === 'system' || (typeof v === 'string' && /^[a-z]{2}(-[A-Z]{2})?$/.test(v)),
  [SYNCED_KEYS.speakVoice]: (v) => v === null || (typeof v === 'string' && v.length >= 1 && v.length <= 200),
  [SYNCED_KEYS.startMode]: oneOf('direct', 'kloak'),
  [SYNCED_KEYS.kloakWebSearch]: isBoolean,
  [SYNCED_KEYS.openHistory]: isBoolean,
};

export const isSyncedSetting = (key: string, value: unknown): boolean =>
  Object.hasOwn(SYNCED_SETTINGS, key) && SYNCED_SETTINGS[key](value);

export interface PreferenceStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

const flag = (v: unknown) => (v === true ? '1' : '0');

/** Writes one plain preference key; the setter of the settings pages writes the same form. */
function writePlain(storage: PreferenceStorage, key: string, value: string): void {
  try {
    storage.setItem(key, value);
  } catch {
    // A failed write leaves the old preference; the next sync brings it again.
  }
}

const PLAIN: Record<string, (storage: PreferenceStorage, value: unknown) => void> = {
  [SYNCED_KEYS.persona]: (s, v) => writePlain(s, STORAGE_KEYS.persona, v as string),
  [SYNCED_KEYS.naturalWriting]: (s, v) => writePlain(s, STORAGE_KEYS.naturalWriting, v as string),
  [SYNCED_KEYS.answerEffort]: (s, v) => {
    writePlain(s, STORAGE_KEYS.answerEffort, v as string);
    writePlain(s, STORAGE_KEYS.thinking, v === 'thorough' ? '1' : '0');
  },
  [SYNCED_KEYS.thinking]: (s, v) => writePlain(s, STORAGE_KEYS.thinking, flag(v)),
  // Applied from another device: nothing goes back to sync.
  [SYNCED_KEYS.language]: (s, v) => storeLanguageSetting(v as string, s as Storage, null),
  [SYNCED_KEYS.speakVoice]: (s, v) => {
    if (typeof v === 'string') writePlain(s, STORAGE_KEYS.speakVoice, v);
  },
  [SYNCED_KEYS.openHistory]: (s, v) => writePlain(s, STORAGE_KEYS.openHistoryContext, flag(v)),
};

export type SyncNotice = 'direct' | 'webSearch' | 'suggestDirect' | 'suggestWebSearch';

export function readSyncNotices(storage: PreferenceStorage): Partial<Record<SyncNotice, true>> {
  try {
    const value: unknown = JSON.parse(storage.getItem(STORAGE_KEYS.syncAnnounce) ?? '{}');
    const out: Partial<Record<SyncNotice, true>> = {};
    if (typeof value === 'object' && value !== null)
      for (const k of ['direct', 'webSearch', 'suggestDirect', 'suggestWebSearch'] as const)
        if ((value as Record<string, unknown>)[k] === true) out[k] = true;
    return out;
  } catch {
    return {};
  }
}

function setNotice(storage: PreferenceStorage, notice: SyncNotice, on: boolean): void {
  const notices = readSyncNotices(storage);
  if (on) notices[notice] = true;
  else delete notices[notice];
  writePlain(storage, STORAGE_KEYS.syncAnnounce, JSON.stringify(notices));
}

/** The user has read a notice, or declined a suggestion: it is not shown again. */
export function dismissSyncNotice(storage: PreferenceStorage, notice: SyncNotice): void {
  setNotice(storage, notice, false);
}

export { SETTINGS_SYNCED_EVENT };

export function announceSettingsSynced(keys: string[]): void {
  try {
    globalThis.dispatchEvent?.(new CustomEvent(SETTINGS_SYNCED_EVENT, { detail: { keys } }));
  } catch {
    // No window (tests in node without events): nothing listens.
  }
}

/** Applies synced values to this device's preferences; the caller runs it while no change is reported. */
export function applySyncedSettings(
  storage: PreferenceStorage,
  changes: readonly { k: string; v: unknown }[],
): string[] {
  const applied: string[] = [];
  for (const { k, v } of changes) {
    if (!isSyncedSetting(k, v)) continue;
    if (k === SYNCED_KEYS.startMode) {
      const stored = storage.getItem(STORAGE_KEYS.defaultResearch);
      if (v === 'direct') {
        if (stored === '0') {
          setNotice(storage, 'suggestDirect', true);
          continue;
        }
        writePlain(storage, STORAGE_KEYS.defaultResearch, '1');
        if (stored !== '1') setNotice(storage, 'direct', true);
      } else {
        writePlain(storage, STORAGE_KEYS.defaultResearch, '0');
        setNotice(storage, 'suggestDirect', false);
      }
    } else if (k === SYNCED_KEYS.kloakWebSearch) {
      const stored = storage.getItem(STORAGE_KEYS.kloakWebSearch);
      if (v === true) {
        if (stored === '0') {
          setNotice(storage, 'suggestWebSearch', true);
          continue;
        }
        writePlain(storage, STORAGE_KEYS.kloakWebSearch, '1');
        if (stored !== '1') setNotice(storage, 'webSearch', true);
      } else {
        writePlain(storage, STORAGE_KEYS.kloakWebSearch, '0');
        setNotice(storage, 'suggestWebSearch', false);
      }
    } else {
      PLAIN[k]?.(storage, v);
    }
    applied.push(k);
  }
  return applied;
}

/** The user takes a suggestion: the weaker setting is switched on here, as the user's own choice. */
export function takeSyncSuggestion(
  storage: PreferenceStorage,
  kind: 'suggestDirect' | 'suggestWebSearch',
): { key: string; storageKey: string; old: string | null } {
  setNotice(storage, kind, false);
  const storageKey = kind === 'suggestDirect' ? STORAGE_KEYS.defaultResearch : STORAGE_KEYS.kloakWebSearch;
  const old = storage.getItem(storageKey);
  writePlain(storage, storageKey, '1');
  return { key: kind === 'suggestDirect' ? SYNCED_KEYS.startMode : SYNCED_KEYS.kloakWebSearch, storageKey, old };
}

/** The protected terms after a sync: the synced ones, then the local ones sync does not know. */
export function mergeProtectedTerms(
  synced: readonly string[],
  syncedIds: ReadonlySet<string>,
  local: readonly string[],
  idOf: (term: string) => string | null,
): string[] {
  const out = [...synced];
  for (const term of local) {
    const id = idOf(term);
    if (id === null || !syncedIds.has(id)) out.push(term);
  }
  return out;
}
