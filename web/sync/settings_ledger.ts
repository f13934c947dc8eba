// `SettingsLedger`: the last value of every synced setting and protected term, with the time
// and the device that set it, so that all devices agree on the last writer. Operations run one
// at a time on the ledger's own chain.
import { isSyncedSetting } from './synced_preferences';

export type LedgerEntry = { v: unknown; at: number; d: string };
export type TermEntry = { v: string | null; at: number; d: string };
export interface LedgerDocument {
  v: 1;
  s: Record<string, LedgerEntry>;
  t: Record<string, TermEntry>;
}
export type SettingItem = { k: string; v: unknown; at: number; d: string };
export type TermItem = { id: string; v: string | null; at: number; d: string };

export interface SettingsLedgerDeps {
  read(): Promise<string | null>;
  write(text: string): Promise<void>;
  deviceId: string;
  apply(changes: { k: string; v: unknown }[]): Promise<void> | void;
  applyTerms(terms: string[], ids: Set<string>): Promise<void> | void;
  now(): number;
}

export const TERM_LIMIT = 200;
export const REMOVED_TERM_LIFETIME_MS = 31 * 86_400_000;
export const REMOTE_ENTRY_LIMIT = 32;

/** A term's id: NFKC, trimmed, whitespace collapsed, lower-cased; none when too long or empty. */
export function termId(term: string): string | null {
  if (typeof term !== 'string' || term.length > TERM_LIMIT) return null;
  const id = term.normalize('NFKC').trim().replace(/\s+/g, ' ').toLowerCase();
  return id && id.length <= TERM_LIMIT ? id : null;
}

const emptyLedger = (): LedgerDocument => ({ v: 1, s: {}, t: {} });
const isTime = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 0;
const isDevice = (v: unknown): v is string => typeof v === 'string' && v.length > 0 && v.length <= 64;
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function validTerm(id: string, value: unknown): value is string | null {
  return value === null || (typeof value === 'string' && termId(value) === id);
}

export function parseLedger(text: string | null): LedgerDocument {
  const out = emptyLedger();
  if (text === null) return out;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return out;
  }
  if (!isObject(value) || value.v !== 1) return out;
  if (isObject(value.s))
    for (const [k, e] of Object.entries(value.s))
      if (isObject(e) && isTime(e.at) && isDevice(e.d) && isSyncedSetting(k, e.v))
        out.s[k] = { v: e.v, at: e.at, d: e.d };
  if (isObject(value.t))
    for (const [id, e] of Object.entries(value.t))
      if (isObject(e) && termId(id) === id && isTime(e.at) && isDevice(e.d) && validTerm(id, e.v))
        out.t[id] = { v: e.v, at: e.at, d: e.d };
  return out;
}

const wins = (incoming: { at: number; d: string }, held: { at: number; d: string } | undefined) =>
  !held || incoming.at > held.at || (incoming.at === held.at && incoming.d > held.d);

export class SettingsLedger {
  private held: LedgerDocument | null = null;
  private chain: Promise<unknown> = Promise.resolve();

  constructor(private readonly deps: SettingsLedgerDeps) {}

  private run<T>(job: () => Promise<T>): Promise<T> {
    const next = this.chain.then(job);
    this.chain = next.catch(() => undefined);
    return next;
  }

  private async ledger(): Promise<LedgerDocument> {
    if (this.held) return this.held;
    let text: string | null = null;
    try {
      text = await this.deps.read();
    } catch {
      text = null;
    }
    this.held = parseLedger(text);
    return this.held;
  }

  private async save(doc: LedgerDocument): Promise<void> {
    const cutoff = this.deps.now() - REMOVED_TERM_LIFETIME_MS;
    for (const [id, e] of Object.entries(doc.t)) if (e.v === null && e.at < cutoff) delete doc.t[id];
    try {
      await this.deps.write(JSON.stringify(doc));
    } catch {
      throw new Error('settings_write_failed');
    }
  }

  private nextTime(old: number | undefined): number {
    return Math.max(this.deps.now(), (old ?? -1) + 1);
  }

  local(key: string, value: unknown): Promise<string | undefined> {
    return this.run(async () => {
      if (!isSyncedSetting(key, value)) return undefined;
      const doc = await this.ledger();
      const old = doc.s[key];
      if (old && JSON.stringify(old.v) === JSON.stringify(value)) return undefined;
      doc.s[key] = { v: value, at: this.nextTime(old?.at), d: this.deps.deviceId };
      await this.save(doc);
      return key;
    });
  }

  localTerms(terms: readonly string[]): Promise<string[]> {
    return this.run(async () => {
      const doc = await this.ledger();
      const listed = new Map<string, string>();
      for (const term of terms) {
        const id = termId(term);
        if (id && !listed.has(id)) listed.set(id, term);
      }
      const changed: string[] = [];
      for (const [id, term] of listed) {
        if (doc.t[id]?.v === term) continue;
        doc.t[id] = { v: term, at: this.nextTime(doc.t[id]?.at), d: this.deps.deviceId };
        changed.push(id);
      }
      for (const [id, entry] of Object.entries(doc.t)) {
        if (listed.has(id) || entry.v === null) continue;
        doc.t[id] = { v: null, at: this.nextTime(entry.at), d: this.deps.deviceId };
        changed.push(id);
      }
      if (changed.length) await this.save(doc);
      return changed;
    });
  }

  all(): Promise<{ set: SettingItem[]; term: TermItem[] }> {
    return this.run(async () => {
      const doc = await this.ledger();
      return {
        set: Object.entries(doc.s).map(([k, e]) => ({ k, ...e })),
        term: Object.entries(doc.t).map(([id, e]) => ({ id, ...e })),
      };
    });
  }

  applyRemote(settings: readonly unknown[], terms: readonly unknown[]): Promise<number> {
    return this.run(async () => {
      const doc = await this.ledger();
      const changes: { k: string; v: unknown }[] = [];
      let termsChanged = false;
      let applied = 0;
      for (const item of settings.slice(0, REMOTE_ENTRY_LIMIT)) {
        if (!isObject(item) || typeof item.k !== 'string' || !isTime(item.at) || !isDevice(item.d)) continue;
        if (!isSyncedSetting(item.k, item.v)) continue;
        const held = doc.s[item.k];
        if (!wins({ at: item.at, d: item.d }, held)) continue;
        doc.s[item.k] = { v: item.v, at: item.at, d: item.d };
        applied += 1;
        if (!held || JSON.stringify(held.v) !== JSON.stringify(item.v)) changes.push({ k: item.k, v: item.v });
      }
      for (const item of terms.slice(0, REMOTE_ENTRY_LIMIT)) {
        if (!isObject(item) || typeof item.id !== 'string' || termId(item.id) !== item.id) continue;
        if (!isTime(item.at) || !isDevice(item.d) || !validTerm(item.id, item.v)) continue;
        const held = doc.t[item.id];
        if (!wins({ at: item.at, d: item.d }, held)) continue;
        doc.t[item.id] = { v: item.v, at: item.at, d: item.d };
        applied += 1;
        if (!held || held.v !== item.v) termsChanged = true;
      }
      await this.save(doc);
      if (changes.length) await this.deps.apply(changes);
      if (termsChanged) {
        const list = Object.values(doc.t)
          .map((e) => e.v)
          .filter((v): v is string => v !== null);
        await this.deps.applyTerms(list, new Set(Object.keys(doc.t)));
      }
      return applied;
    });
  }

  forget(): void {
    this.held = null;
  }
}
