// The plain preference rows of the settings sheet: how each stored text reads, how a value is
// written, and which of them device sync hears about. Storage failures never reach the caller:
// an unreadable value reads as the row's default and a failed write is dropped.
import type { SettingReporter } from './setting_changes';
import { STORAGE_KEYS, type StorageKeyName } from './storage_keys';

type Store = Pick<Storage, 'getItem' | 'setItem'>;

export interface Preference<T> {
  read(storage: Store | undefined): T;
  /** Sync hears of the change through `changes`; null where nothing is reported. */
  store(storage: Store | undefined, value: T, changes: SettingReporter | null): void;
}

function definePreference<T>(
  name: StorageKeyName,
  parse: (stored: string | null) => T,
  serialise: (value: T) => string,
  sync?: { key: string; value: (value: T) => unknown },
): Preference<T> {
  const key = STORAGE_KEYS[name];
  const rawOf = (storage: Store | undefined): string | null => {
    try {
      return storage?.getItem(key) ?? null;
    } catch {
      return null;
    }
  };
  return {
    read: (storage) => parse(rawOf(storage)),
    store: (storage, value, changes) => {
      const next = serialise(value);
      if (sync) changes?.report({ key: sync.key, value: sync.value(value) }, rawOf(storage), next);
      try {
        storage?.setItem(key, next);
      } catch {
        // storage errors are ignored; the row keeps what it shows
      }
    },
  };
}

const onUnlessZero = (stored: string | null) => stored !== '0';
const oneOrZero = (on: boolean) => (on ? '1' : '0');

export type StartMode = 'direct' | 'kloak';
/** "1" (or nothing) starts new chats in Direct Chat, "0" in Kloak Chat. */
export const startModePreference = definePreference<StartMode>(
  'defaultResearch',
  (stored) => (stored === '0' ? 'kloak' : 'direct'),
  (mode) => (mode === 'kloak' ? '0' : '1'),
  { key: 'startMode.v1', value: (mode) => mode },
);

export const openHistoryPreference = definePreference<boolean>('openHistoryContext', onUnlessZero, oneOrZero, {
  key: 'openHistory.v1',
  value: (on) => on,
});

export const liveDecryptPreference = definePreference<boolean>('liveDecrypt', onUnlessZero, oneOrZero);

export const PERSONAS = ['companion', 'familiar', 'direct', 'coach'] as const;
export type Persona = (typeof PERSONAS)[number];
export const personaPreference = definePreference<Persona>(
  'persona',
  (stored) =>
    ((PERSONAS as readonly string[]).find((persona) => persona === stored) as Persona | undefined) ?? 'companion',
  (persona) => persona,
  { key: 'persona.v1', value: (persona) => persona },
);

export const NATURAL_WRITING_LEVELS = ['natural_off', 'natural_clean', 'natural_plain'] as const;
export type NaturalWriting = (typeof NATURAL_WRITING_LEVELS)[number];
export const naturalWritingPreference = definePreference<NaturalWriting>(
  'naturalWriting',
  (stored) => {
    if (stored === 'natural_match') return 'natural_plain';
    return stored === 'natural_clean' || stored === 'natural_plain' ? stored : 'natural_off';
  },
  (level) => level,
  { key: 'naturalWriting.v1', value: (level) => level },
);
