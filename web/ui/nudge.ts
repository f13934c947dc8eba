// The Kloak nudge's record: how many Direct Chats were completed, whether Kloak Chat was used,
// and whether the nudge was shown. It is shown at most once.
import { STORAGE_KEYS } from '../store/storage_keys';

export interface NudgeRecord {
  completedOpenChats: number;
  usedProtected: boolean;
  shown: boolean;
}

export interface NudgeStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export const NUDGE_MAX_COUNT = 99;
export const NUDGE_DUE_AFTER = 3;
const EMPTY: NudgeRecord = { completedOpenChats: 0, usedProtected: false, shown: false };

/** Fractions are cut and the count held to 0–99; a count that is no number reads 0. */
export function readNudgeCount(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0;
  return Math.min(NUDGE_MAX_COUNT, Math.max(0, Math.trunc(value)));
}

export function readNudgeRecord(text: string | null): NudgeRecord {
  if (!text) return { ...EMPTY };
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return { ...EMPTY };
    const r = parsed as Record<string, unknown>;
    return {
      completedOpenChats: readNudgeCount(r.completedOpenChats),
      usedProtected: r.usedProtected === true,
      shown: r.shown === true,
    };
  } catch {
    return { ...EMPTY };
  }
}

export function nudgeDue(record: NudgeRecord): boolean {
  return !record.shown && !record.usedProtected && record.completedOpenChats >= NUDGE_DUE_AFTER;
}

export interface ThreadMessageLike {
  role: string;
  content: string;
}

/** Starting a Direct Chat: leaving Kloak Chat counts as using it; a finished Direct Chat counts one. */
export function startingDirectChat(
  record: NudgeRecord,
  leavingMode: 'protected' | 'open_research',
  messages: readonly ThreadMessageLike[],
): NudgeRecord {
  if (leavingMode === 'protected') return { ...record, usedProtected: true };
  const completed = messages.some((m) => m.role === 'user' && m.content.trim() !== '');
  if (!completed || record.shown || record.usedProtected) return record;
  return { ...record, completedOpenChats: readNudgeCount(record.completedOpenChats + 1) };
}

export const usedKloak = (record: NudgeRecord): NudgeRecord => ({ ...record, usedProtected: true });
export const dismissedNudge = (record: NudgeRecord): NudgeRecord => ({ ...record, shown: true });

/** The stored record with its operations; every change is stored at once, failures ignored. */
export function nudgeState(storage: NudgeStorage) {
  const load = (): NudgeRecord => {
    try {
      return readNudgeRecord(storage.getItem(STORAGE_KEYS.protectedNudge));
    } catch {
      return { ...EMPTY };
    }
  };
  const save = (record: NudgeRecord): NudgeRecord => {
    try {
      storage.setItem(STORAGE_KEYS.protectedNudge, JSON.stringify(record));
    } catch {
      // The nudge may show once more; nothing else depends on it.
    }
    return record;
  };
  return {
    read: load,
    startingDirectChat: (leaving: 'protected' | 'open_research', messages: readonly ThreadMessageLike[]) =>
      save(startingDirectChat(load(), leaving, messages)),
    usedKloak: () => save(usedKloak(load())),
    dismissed: () => save(dismissedNudge(load())),
    due: () => nudgeDue(load()),
  };
}
