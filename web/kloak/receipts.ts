// Privacy receipts and the privacy report ledger. A receipt is a small fixed record of what one
// chat call sent; receipts are never stored one by one, only counted into a per-month tally
// and a per-chat tally. Everything here swallows its own failures: counting never breaks a send.
import { entityTypes, isEntityType, type EntityType } from './types';
import { scrubCountsOf } from './sealed';

export type ReceiptMode = 'kloak' | 'direct';
export type ReceiptOutcome = 'sent' | 'stopped' | 'failed';
export type TypeCounts = Partial<Record<EntityType, number>>;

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

const receiptKeys = [
  'v',
  'mode',
  'outcome',
  'kloaks',
  'newKloaks',
  'floorSealed',
  'spotted',
  'customAsWritten',
  'egressReported',
  'web',
  'webCalls',
  'kloakWebSearch',
  'images',
  'weather',
  'lookups',
  'photos',
  'savedNotes',
  'voiceExcerpts',
  'document',
  'destination',
] as const;

export const tallyCounters = [
  'sent',
  'kloakSent',
  'directSent',
  'stopped',
  'failed',
  'held',
  'newKloaks',
  'floorSealed',
  'customAsWritten',
  'kloakWebCalls',
  'directWebCalls',
  'indexTurns',
  'notReported',
  'imageTurns',
  'weatherTurns',
  'lookupTurns',
  'photos',
  'savedNotes',
  'voiceExcerpts',
  'documents',
  'deepReviews',
  'distills',
  'syncSent',
  'syncReceived',
  'syncBytes',
  'external',
] as const;
export type TallyCounter = (typeof tallyCounters)[number];
export type MonthTally = Readonly<
  { v: 1; kloaks: Readonly<TypeCounts>; spotted: Readonly<TypeCounts> } & Record<TallyCounter, number>
>;

export type PrivacyLedger = Readonly<{
  v: 1;
  startedDay: number;
  dropped: number;
  months: Readonly<Record<string, MonthTally>>;
}>;

const ledgerKeys = ['v', 'startedDay', 'dropped', 'months'];
const allowedStrings = new Set([
  'kloak',
  'direct',
  'sent',
  'stopped',
  'failed',
  'none',
  'searched',
  'index',
  'serpapi',
  'orvane',
  'external',
]);
const monthKeyPattern = /^\d{4}-(0[1-9]|1[0-2])$/;
const knownKeys = new Set<string>([...receiptKeys, ...tallyCounters, ...ledgerKeys, ...entityTypes]);

const isCount = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;
const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' &&
  value !== null &&
  !Array.isArray(value) &&
  Object.getPrototypeOf(value) === Object.prototype;

// The shape rule every receipt, tally and ledger passes: at most 4 levels of objects (a ledger's
// months, a month's tally, its type counts), plain values only.
function wellFormed(value: unknown, depth: number): boolean {
  if (typeof value === 'boolean' || isCount(value)) return true;
  if (typeof value === 'string') return allowedStrings.has(value);
  if (!isPlainObject(value) || depth > 4) return false;
  return Object.entries(value).every(
    ([key, inner]) => (knownKeys.has(key) || monthKeyPattern.test(key)) && wellFormed(inner, depth + 1),
  );
}

function hasExactly(value: Record<string, unknown>, keys: readonly string[]): boolean {
  const own = Object.keys(value);
  return own.length === keys.length && keys.every((key) => Object.prototype.hasOwnProperty.call(value, key));
}

function isTypeCounts(value: unknown): value is TypeCounts {
  return (
    isPlainObject(value) &&
    Object.entries(value).every(([key, count]) => isEntityType(key) && isCount(count) && count > 0)
  );
}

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

export function isValidTally(value: unknown): value is MonthTally {
  if (
    !isPlainObject(value) ||
    !wellFormed(value, 1) ||
    !hasExactly(value, ['v', 'kloaks', 'spotted', ...tallyCounters])
  )
    return false;
  return (
    value.v === 1 &&
    isTypeCounts(value.kloaks) &&
    isTypeCounts(value.spotted) &&
    tallyCounters.every((key) => isCount(value[key]))
  );
}

export function isValidLedger(value: unknown): value is PrivacyLedger {
  if (!isPlainObject(value) || !wellFormed(value, 1) || !hasExactly(value, ledgerKeys)) return false;
  if (value.v !== 1 || !isCount(value.startedDay) || !isCount(value.dropped) || !isPlainObject(value.months))
    return false;
  return Object.entries(value.months).every(([key, tally]) => monthKeyPattern.test(key) && isValidTally(tally));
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

// Tallies.

type MutableTally = { v: 1; kloaks: TypeCounts; spotted: TypeCounts } & Record<TallyCounter, number>;

export function newTally(): MonthTally {
  const tally = { v: 1, kloaks: {}, spotted: {} } as MutableTally;
  for (const key of tallyCounters) tally[key] = 0;
  return freezeTally(tally);
}

function freezeTally(tally: MutableTally): MonthTally {
  Object.freeze(tally.kloaks);
  Object.freeze(tally.spotted);
  return Object.freeze(tally);
}

function thaw(tally: MonthTally): MutableTally {
  return { ...tally, kloaks: { ...tally.kloaks }, spotted: { ...tally.spotted } } as MutableTally;
}

const saturatingAdd = (a: number, b: number): number => Math.min(Number.MAX_SAFE_INTEGER, a + b);

function addTypes(into: TypeCounts, from: Readonly<TypeCounts>): void {
  for (const [type, n] of Object.entries(from) as [EntityType, number][])
    into[type] = saturatingAdd(into[type] ?? 0, n);
}

export function addReceipt(tally: MonthTally, receipt: PrivacyReceipt): MonthTally {
  const t = thaw(tally);
  const add = (key: TallyCounter, n: number) => {
    t[key] = saturatingAdd(t[key], n);
  };
  const n = receipt.document ? 0 : 1;
  add('sent', n);
  add(receipt.mode === 'kloak' ? 'kloakSent' : 'directSent', n);
  if (!receipt.document && receipt.outcome === 'stopped') add('stopped', 1);
  if (!receipt.document && receipt.outcome === 'failed') add('failed', 1);
  add('newKloaks', receipt.newKloaks);
  add('floorSealed', receipt.floorSealed);
  add('customAsWritten', receipt.customAsWritten);
  add('photos', receipt.photos);
  add('savedNotes', receipt.savedNotes);
  add('voiceExcerpts', receipt.voiceExcerpts);
  if (receipt.egressReported) {
    add(receipt.mode === 'kloak' ? 'kloakWebCalls' : 'directWebCalls', receipt.webCalls);
    if (receipt.web === 'index') add('indexTurns', 1);
    if (receipt.images !== 'none') add('imageTurns', 1);
    if (receipt.weather) add('weatherTurns', 1);
    if (receipt.lookups !== 'none') add('lookupTurns', 1);
  } else {
    add('notReported', 1);
  }
  if (receipt.document) add('documents', 1);
  if (receipt.destination === 'external') add('external', 1);
  addTypes(t.kloaks, receipt.kloaks);
  addTypes(t.spotted, receipt.spotted);
  return freezeTally(t);
}

export function addToCounter(tally: MonthTally, key: TallyCounter, n: number): MonthTally {
  const t = thaw(tally);
  t[key] = saturatingAdd(t[key], Math.max(0, Math.floor(n)));
  return freezeTally(t);
}

export function sumTallies(tallies: Iterable<MonthTally>): MonthTally {
  const t = thaw(newTally());
  for (const tally of tallies) {
    for (const key of tallyCounters) t[key] = saturatingAdd(t[key], tally[key]);
    addTypes(t.kloaks, tally.kloaks);
    addTypes(t.spotted, tally.spotted);
  }
  return freezeTally(t);
}

const activity = (t: MonthTally) => t.sent + t.held + t.documents;

// Per-chat tallies: least recently updated entries fall out beyond 2,000 chats.
const maxChatTallies = 2000;
const chatTallies = new Map<string, MonthTally>();

function setChatTally(conversationId: string, tally: MonthTally): void {
  chatTallies.delete(conversationId);
  chatTallies.set(conversationId, tally);
  while (chatTallies.size > maxChatTallies) chatTallies.delete(chatTallies.keys().next().value as string);
}

export function conversationTally(conversationId: string): MonthTally | undefined {
  return chatTallies.get(conversationId);
}

export function updateConversationTally(conversationId: string, update: (tally: MonthTally) => MonthTally): void {
  try {
    setChatTally(conversationId, update(chatTallies.get(conversationId) ?? newTally()));
  } catch {
    /* swallowed */
  }
}

// A tally read from a chat record replaces the one in memory only when that shows less activity.
export function restoreConversationTally(conversationId: string, tally: unknown): void {
  if (!isValidTally(tally)) return;
  const current = chatTallies.get(conversationId);
  if (!current || activity(current) < activity(tally)) setChatTally(conversationId, tally);
}

export function forgetConversationTallies(): void {
  chatTallies.clear();
}

// Ledger.

export function dayNumber(date: Date): number {
  return Math.floor(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / 86_400_000);
}

export function monthKey(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, '0')}-${String(date.getMonth() + 1).padStart(2, '0')}`;
}

export function newLedger(now: Date): PrivacyLedger {
  return Object.freeze({ v: 1 as const, startedDay: dayNumber(now), dropped: 0, months: Object.freeze({}) });
}

export function updateMonth(
  ledger: PrivacyLedger,
  key: string,
  update: (tally: MonthTally) => MonthTally,
): PrivacyLedger {
  const months: Record<string, MonthTally> = { ...ledger.months };
  months[key] = update(months[key] ?? newTally());
  const keys = Object.keys(months).sort();
  for (const old of keys.slice(0, Math.max(0, keys.length - 13))) delete months[old];
  return Object.freeze({ ...ledger, months: Object.freeze(months) });
}

export type ReportLayer = {
  read: () => Promise<unknown>;
  write: (ledger: PrivacyLedger) => Promise<boolean>;
  clear: () => Promise<void> | void;
};
export type ReportClock = { now: () => Date; later: (fn: () => void, ms: number) => () => void };

export type SyncTraffic = { sent: number; received: number; paddedBytes: number };

export class PrivacyReportStore {
  private ledger: PrivacyLedger | undefined;
  private loading: Promise<void> | undefined;
  private queued: ((l: PrivacyLedger) => PrivacyLedger)[] = [];
  private listeners = new Set<(ledger: PrivacyLedger) => void>();
  private generation = 0;
  private cancelWrite: (() => void) | undefined;
  private writing: Promise<void> = Promise.resolve();
  private dirty = false;

  constructor(
    private readonly layer: ReportLayer,
    private readonly clock: ReportClock,
  ) {}

  load(): Promise<void> {
    if (!this.loading) {
      const generation = this.generation;
      this.loading = (async () => {
        let stored: unknown;
        try {
          stored = await this.layer.read();
        } catch {
          stored = undefined;
        }
        if (generation !== this.generation) return;
        this.ledger = isValidLedger(stored) ? stored : newLedger(this.clock.now());
        const queued = this.queued.splice(0);
        for (const update of queued) this.apply(update);
        if (queued.length > 0) this.scheduleWrite();
      })();
    }
    return this.loading;
  }

  peek(): PrivacyLedger | undefined {
    return this.ledger;
  }

  subscribe(listener: (ledger: PrivacyLedger) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  record(envelope: { conversationId?: string; receipt: unknown }): void {
    try {
      const { conversationId, receipt } = envelope;
      if (!isValidReceipt(receipt)) {
        this.update((l) => Object.freeze({ ...l, dropped: saturatingAdd(l.dropped, 1) }));
        return;
      }
      if (conversationId) updateConversationTally(conversationId, (t) => addReceipt(t, receipt));
      this.updateCurrentMonth((t) => addReceipt(t, receipt));
    } catch {
      /* swallowed */
    }
  }

  held(conversationId?: string): void {
    this.counter('held', 1, conversationId);
  }

  distill(n = 1): void {
    this.counter('distills', n);
  }

  deepReview(conversationId?: string): void {
    this.counter('deepReviews', 1, conversationId);
  }

  sync(traffic: SyncTraffic): void {
    try {
      if (traffic.sent === 0 && traffic.received === 0 && traffic.paddedBytes === 0) return;
      this.updateCurrentMonth((t) =>
        addToCounter(
          addToCounter(addToCounter(t, 'syncSent', traffic.sent), 'syncReceived', traffic.received),
          'syncBytes',
          traffic.paddedBytes,
        ),
      );
    } catch {
      /* swallowed */
    }
  }

  allMonths(): MonthTally {
    return sumTallies(Object.values(this.ledger?.months ?? {}));
  }

  async flush(): Promise<void> {
    try {
      this.cancelWrite?.();
      this.cancelWrite = undefined;
      await this.write();
    } catch {
      /* swallowed */
    }
  }

  reset(): void {
    try {
      this.generation += 1;
      this.cancelWrite?.();
      this.cancelWrite = undefined;
      this.queued = [];
      this.ledger = newLedger(this.clock.now());
      this.loading = Promise.resolve();
      void Promise.resolve(this.layer.clear()).catch(() => undefined);
      this.notify();
      this.scheduleWrite();
    } catch {
      /* swallowed */
    }
  }

  forget(): void {
    this.generation += 1;
    this.cancelWrite?.();
    this.cancelWrite = undefined;
    this.queued = [];
    this.ledger = undefined;
    this.loading = undefined;
    this.dirty = false;
    forgetConversationTallies();
  }

  private counter(key: TallyCounter, n: number, conversationId?: string): void {
    try {
      if (conversationId) updateConversationTally(conversationId, (t) => addToCounter(t, key, n));
      this.updateCurrentMonth((t) => addToCounter(t, key, n));
    } catch {
      /* swallowed */
    }
  }

  private updateCurrentMonth(update: (t: MonthTally) => MonthTally): void {
    const key = monthKey(this.clock.now());
    this.update((l) => updateMonth(l, key, update));
  }

  private update(update: (l: PrivacyLedger) => PrivacyLedger): void {
    if (!this.ledger) {
      this.queued.push(update);
      void this.load();
      return;
    }
    this.apply(update);
    this.scheduleWrite();
  }

  private apply(update: (l: PrivacyLedger) => PrivacyLedger): void {
    const before = this.ledger!;
    let after: PrivacyLedger | undefined;
    try {
      after = update(before);
    } catch {
      after = undefined;
    }
    this.ledger =
      after && isValidLedger(after) ? after : Object.freeze({ ...before, dropped: saturatingAdd(before.dropped, 1) });
    for (const listener of this.listeners) {
      try {
        listener(this.ledger);
      } catch {
        /* a listener never breaks counting */
      }
    }
  }

  private notify(): void {
    if (!this.ledger) return;
    for (const listener of this.listeners) {
      try {
        listener(this.ledger);
      } catch {
        /* ignored */
      }
    }
  }

  private scheduleWrite(): void {
    this.dirty = true;
    if (this.cancelWrite) return;
    this.cancelWrite = this.clock.later(() => {
      this.cancelWrite = undefined;
      void this.write();
    }, 1500);
  }

  private write(): Promise<void> {
    const generation = this.generation;
    this.writing = this.writing.then(async () => {
      if (generation !== this.generation || !this.dirty || !this.ledger) return;
      this.dirty = false;
      let ok = false;
      try {
        ok = await this.layer.write(this.ledger);
      } catch {
        ok = false;
      }
      if (!ok && generation === this.generation && this.ledger) {
        this.ledger = Object.freeze({ ...this.ledger, dropped: saturatingAdd(this.ledger.dropped, 1) });
        this.dirty = true;
      }
    });
    return this.writing;
  }
}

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

/** The page's one store: written when the page hides, its pending write dropped by "Erase everything". */
export function createPagePrivacyReport(
  layer: ReportLayer,
  doc: Pick<Document, 'addEventListener' | 'visibilityState'> | undefined,
  onEraseEverything: (forget: () => void) => unknown,
): PrivacyReportStore {
  const store = new PrivacyReportStore(layer, {
    now: () => new Date(),
    later: (fn, ms) => {
      const id = setTimeout(fn, ms);
      return () => clearTimeout(id);
    },
  });
  doc?.addEventListener?.('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') void store.flush();
  });
  // Without it the pending write would land again after the wipe.
  onEraseEverything(() => store.forget());
  return store;
}

export type SealFacade = {
  seal: (plain: string, label: string) => Promise<string>;
  open: (blob: string, label: string) => Promise<string>;
};
export type StringStorage = {
  getItem: (key: string) => string | null;
  setItem: (key: string, value: string) => void;
  removeItem: (key: string) => void;
};

// The stored ledger: its JSON sealed under its own storage key as the label.
export function privacyReportLayer(
  seal: SealFacade,
  storage: StringStorage,
  key: string,
  isSealed: (value: string) => boolean,
): ReportLayer {
  return {
    read: async () => {
      try {
        const value = storage.getItem(key);
        if (!value || !isSealed(value)) return undefined;
        return JSON.parse(await seal.open(value, key));
      } catch {
        return undefined;
      }
    },
    write: async (ledger) => {
      try {
        storage.setItem(key, await seal.seal(JSON.stringify(ledger), key));
        return true;
      } catch {
        return false;
      }
    },
    clear: () => {
      try {
        storage.removeItem(key);
      } catch {
        /* ignored */
      }
    },
  };
}
