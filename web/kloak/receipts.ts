// Privacy receipts: the small fixed record of what one chat call sent. Receipts are never stored
// one by one, only counted into the month's and the chat's tallies (tallies.ts). Everything here
// swallows its own failures: counting never breaks a send.
import { entityTypes } from './types';
import { scrubCountsOf } from './sealed';
import {
  hasExactly,
  isCount,
  isPlainObject,
  isTypeCounts,
  receiptKeys,
  wellFormed,
  type TypeCounts,
} from './report_shape';

export type ReceiptMode = 'kloak' | 'direct';
export type ReceiptOutcome = 'sent' | 'stopped' | 'failed';

export type EgressReport = {
  web: 'none' | 'searched' | 'index';
  webCalls: number;
  images: 'none' | 'serpapi';
  weather: boolean;
  lookups: 'none' | 'serpapi';
};

export type PrivacyReceipt = Readonly<{
  v: 1;
  mode: ReceiptMode;
  outcome: ReceiptOutcome;
  kloaks: Readonly<TypeCounts>;
  newKloaks: number;
  floorSealed: number;
  spotted: Readonly<TypeCounts>;
  customAsWritten: number;
  egressReported: boolean;
  web: EgressReport['web'];
  webCalls: number;
  kloakWebSearch: boolean;
  images: EgressReport['images'];
  weather: boolean;
  lookups: EgressReport['lookups'];
  photos: number;
  savedNotes: number;
  voiceExcerpts: number;
  document: boolean;
  destination: 'orvane' | 'external';
}>;

export function isValidReceipt(value: unknown): value is PrivacyReceipt {
  if (!isPlainObject(value) || !wellFormed(value, 1) || !hasExactly(value, receiptKeys)) return false;
  const r = value as Record<string, unknown>;
  return (
    r.v === 1 &&
    (r.mode === 'kloak' || r.mode === 'direct') &&
    ['sent', 'stopped', 'failed'].includes(r.outcome as string) &&
    isTypeCounts(r.kloaks) &&
    isTypeCounts(r.spotted) &&
    [r.newKloaks, r.floorSealed, r.customAsWritten].every(isCount) &&
    typeof r.egressReported === 'boolean' &&
    ['none', 'searched', 'index'].includes(r.web as string) &&
    isCount(r.webCalls) &&
    (r.webCalls as number) <= 99 &&
    typeof r.kloakWebSearch === 'boolean' &&
    (r.images === 'none' || r.images === 'serpapi') &&
    typeof r.weather === 'boolean' &&
    (r.lookups === 'none' || r.lookups === 'serpapi') &&
    isCount(r.photos) &&
    (r.photos as number) <= 3 &&
    isCount(r.savedNotes) &&
    (r.savedNotes as number) <= 100 &&
    isCount(r.voiceExcerpts) &&
    (r.voiceExcerpts as number) <= 100 &&
    typeof r.document === 'boolean' &&
    (r.destination === 'orvane' || r.destination === 'external')
  );
}

export function parseEgress(value: unknown): EgressReport | undefined {
  if (!isPlainObject(value)) return undefined;
  const { web, web_calls: webCalls, images, weather } = value;
  const lookups = value.lookups === undefined ? 'none' : value.lookups;
  if (web !== 'none' && web !== 'searched' && web !== 'index') return undefined;
  if (!isCount(webCalls) || webCalls > 99) return undefined;
  if (images !== 'none' && images !== 'serpapi') return undefined;
  if (typeof weather !== 'boolean') return undefined;
  if (lookups !== 'none' && lookups !== 'serpapi') return undefined;
  if (web === 'searched' && webCalls === 0) return undefined;
  return { web, webCalls, images, weather, lookups };
}

const positiveCount = (value: unknown, cap: number): number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.min(Math.floor(value), cap) : 0;

export type ReceiptInput = {
  mode: ReceiptMode;
  outcome: ReceiptOutcome;
  egress?: EgressReport;
  kloakWebSearch?: boolean;
  photos?: number;
  savedNotes?: number;
  voiceExcerpts?: number;
  document?: boolean;
  external?: boolean;
};

export function buildReceipt(payload: unknown, input: ReceiptInput): PrivacyReceipt {
  const counts = scrubCountsOf(payload);
  const byType: TypeCounts = {};
  for (const type of entityTypes) {
    const n = positiveCount(counts?.byType?.[type], 1_000_000);
    if (n > 0) byType[type] = n;
  }
  const kloak = input.mode === 'kloak';
  const mappings = (payload as { mappings?: unknown[] } | null)?.mappings;
  const egress = input.egress;
  const web = egress?.web ?? 'none';
  return Object.freeze({
    v: 1 as const,
    mode: input.mode,
    outcome: input.outcome,
    kloaks: Object.freeze(kloak ? byType : {}),
    newKloaks: kloak ? positiveCount(Array.isArray(mappings) ? mappings.length : 0, Number.MAX_SAFE_INTEGER) : 0,
    floorSealed: kloak ? positiveCount(counts?.floor, Number.MAX_SAFE_INTEGER) : 0,
    spotted: Object.freeze(kloak ? {} : byType),
    customAsWritten: kloak ? 0 : positiveCount(counts?.custom, Number.MAX_SAFE_INTEGER),
    egressReported: egress !== undefined,
    web,
    webCalls: positiveCount(egress?.webCalls, 99),
    kloakWebSearch: kloak && input.kloakWebSearch === true && web === 'searched',
    images: egress?.images ?? 'none',
    weather: egress?.weather === true,
    lookups: egress?.lookups ?? 'none',
    photos: kloak ? 0 : positiveCount(input.photos, 3),
    savedNotes: kloak ? 0 : positiveCount(input.savedNotes, 100),
    voiceExcerpts: positiveCount(input.voiceExcerpts, 100),
    document: input.document === true,
    destination: input.external === true ? ('external' as const) : ('orvane' as const),
  });
}

export type ReceiptEnvelope = Readonly<{ conversationId?: string; receipt: PrivacyReceipt }>;

export function emitReceipt(
  callback: ((envelope: ReceiptEnvelope) => void) | undefined,
  input: { conversationId?: string; receipt: unknown },
): void {
  try {
    if (!callback || !isValidReceipt(input.receipt)) return;
    const envelope =
      input.conversationId !== undefined
        ? { conversationId: input.conversationId, receipt: input.receipt }
        : { receipt: input.receipt };
    callback(Object.freeze(envelope));
  } catch {
    /* a receipt never breaks a send */
  }
}

export type SyncTraffic = { sent: number; received: number; paddedBytes: number };

export function syncTrafficOf(
  request: { method: string; path: string; body?: unknown },
  response: { status: number; json?: unknown },
): SyncTraffic | undefined {
  if (response.status !== 200) return undefined;
  const path = request.path.split('?')[0];
  if (request.method === 'POST' && path === '/v1/sync/send') {
    const items = (request.body as { items?: unknown })?.items;
    if (!Array.isArray(items)) return undefined;
    let paddedBytes = 0;
    for (const item of items) {
      const blob = (item as { blob?: unknown })?.blob;
      if (typeof blob === 'string') paddedBytes += Math.floor((blob.length * 3) / 4);
    }
    return { sent: items.length, received: 0, paddedBytes };
  }
  if (request.method === 'GET' && path === '/v1/sync/inbox') {
    const items = (response.json as { items?: unknown })?.items;
    if (!Array.isArray(items) || items.length === 0) return undefined;
    return { sent: 0, received: items.length, paddedBytes: 0 };
  }
  return undefined;
}
