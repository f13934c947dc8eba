// The service's legal notice and the device's acceptance of it: reading, checking and deciding
// whether the updated-terms gate shows.
import { STORAGE_KEYS } from '../store/storage_keys';

export interface LegalNotice {
  version: string;
  digest: string;
  title: string;
  body: string;
  effective_date: string;
}

export interface LegalGateDecision {
  show: boolean;
  ready: boolean;
  stamp: boolean;
}

export type NoticeFetch = (url: string, init: RequestInit) => Promise<Response>;

export interface NoticeStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export const LEGAL_TEXTS = Object.freeze({
  checkFailed: 'Could not check updated terms. Please retry.',
  notVerified: 'The updated terms could not be verified. Please retry.',
});

export class LegalNoticeError extends Error {}

const FETCH_TIMEOUT_MS = 10_000;

const within = (value: unknown, min: number, max: number): value is string =>
  typeof value === 'string' && value.length >= min && value.length <= max;

/** The notice when every field keeps its rule; null otherwise. */
export function readLegalNotice(value: unknown): LegalNotice | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.version !== 'string' || !/^[A-Za-z0-9._-]{1,64}$/.test(v.version)) return null;
  if (typeof v.digest !== 'string' || !/^[0-9a-f]{64}$/.test(v.digest)) return null;
  if (!within(v.title, 1, 160) || !within(v.body, 1, 20_000)) return null;
  if (typeof v.effective_date !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(v.effective_date)) return null;
  return { version: v.version, digest: v.digest, title: v.title, body: v.body, effective_date: v.effective_date };
}

/** The current notice, or null when there is none; throws a `LegalNoticeError` on failure. */
export async function fetchLegalNotice(base: string, fetchImpl: NoticeFetch): Promise<LegalNotice | null> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), FETCH_TIMEOUT_MS);
  let response: Response;
  let body: unknown;
  try {
    response = await fetchImpl(`${base.replace(/\/+$/, '')}/v1/legal-notice`, {
      method: 'GET',
      cache: 'no-store',
      signal: controller.signal,
    });
    if (response.status === 404) return null;
    if (!response.ok) throw new LegalNoticeError(LEGAL_TEXTS.checkFailed);
    try {
      body = await response.json();
    } catch {
      throw new LegalNoticeError(LEGAL_TEXTS.notVerified);
    }
  } catch (err) {
    if (err instanceof LegalNoticeError) throw err;
    throw new LegalNoticeError(LEGAL_TEXTS.checkFailed);
  } finally {
    clearTimeout(timer);
  }
  const record = typeof body === 'object' && body !== null ? (body as Record<string, unknown>) : {};
  if (record.notice === null) return null;
  const notice = readLegalNotice(record.notice);
  if (!notice) throw new LegalNoticeError(LEGAL_TEXTS.notVerified);
  return notice;
}

export function isLegalNoticeAccepted(notice: LegalNotice, receipt: string | null): boolean {
  try {
    const parsed: unknown = JSON.parse(receipt || '{}');
    if (typeof parsed !== 'object' || parsed === null) return false;
    const r = parsed as Record<string, unknown>;
    return r.version === notice.version && r.digest === notice.digest && typeof r.acceptedAt === 'string';
  } catch {
    return false;
  }
}

export function makeLegalAcceptance(notice: LegalNotice, now = new Date()): string {
  return JSON.stringify({ version: notice.version, digest: notice.digest, acceptedAt: now.toISOString() });
}

export function decideLegalGate(input: {
  notice: LegalNotice | null;
  receipt: string | null;
  checkedBefore: boolean;
  fetchFailed: boolean;
}): LegalGateDecision {
  if (input.fetchFailed) return { show: false, ready: true, stamp: false };
  if (!input.notice || isLegalNoticeAccepted(input.notice, input.receipt))
    return { show: false, ready: true, stamp: false };
  if (input.checkedBefore) return { show: true, ready: false, stamp: false };
  // The first notice a device ever sees goes in silently with the disclaimer.
  return { show: false, ready: true, stamp: true };
}

function read(storage: NoticeStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

export function readReceipt(storage: NoticeStorage): { receipt: string | null; checkedBefore: boolean } {
  return {
    receipt: read(storage, STORAGE_KEYS.legalAcceptance),
    checkedBefore: read(storage, STORAGE_KEYS.legalLastCheck) !== null,
  };
}

/** Stores the acceptance; false when storage refused it. */
export function storeAcceptance(storage: NoticeStorage, notice: LegalNotice, now = new Date()): boolean {
  try {
    storage.setItem(STORAGE_KEYS.legalAcceptance, makeLegalAcceptance(notice, now));
    return true;
  } catch {
    return false;
  }
}

export function storeLastCheck(storage: NoticeStorage, now = new Date()): void {
  try {
    storage.setItem(STORAGE_KEYS.legalLastCheck, now.toISOString());
  } catch {
    // A missing last-check time only means the next notice goes in silently.
  }
}

/** The first check, right after the disclaimer: the notice of that moment counts as accepted. */
export async function stampLegalNotice(base: string, fetchImpl: NoticeFetch, storage: NoticeStorage): Promise<void> {
  if (!base) return;
  const notice = await fetchLegalNotice(base, fetchImpl);
  storeLastCheck(storage);
  if (notice) storeAcceptance(storage, notice);
}
