// The privacy report's store: the page's ledger, counted into as receipts arrive, written sealed
// a moment after the last change and when the page hides. Everything here swallows its own
// failures: counting never breaks a send.
import { isValidReceipt, type SyncTraffic } from './receipts';
import { saturatingAdd, type TallyCounter } from './report_shape';
import {
  addReceipt,
  addToCounter,
  isValidLedger,
  monthKey,
  newLedger,
  sumTallies,
  updateMonth,
  type MonthTally,
  type PrivacyLedger,
} from './tallies';
import { createChatTallies, type ChatTallies } from './chat_tallies';

export type ReportLayer = {
  read: () => Promise<unknown>;
  write: (ledger: PrivacyLedger) => Promise<boolean>;
  clear: () => Promise<void> | void;
};
export type ReportClock = { now: () => Date; later: (fn: () => void, ms: number) => () => void };

export class PrivacyReportStore {
  private ledger: PrivacyLedger | undefined;
  private loading: Promise<void> | undefined;
  private queued: ((l: PrivacyLedger) => PrivacyLedger)[] = [];
  private listeners = new Set<(ledger: PrivacyLedger) => void>();
  private generation = 0;
  private cancelWrite: (() => void) | undefined;
  private writing: Promise<void> = Promise.resolve();
  private dirty = false;

  /** `chatTallies`: the per-chat tallies it counts into beside the month's (its own without). */
  constructor(
    private readonly layer: ReportLayer,
    private readonly clock: ReportClock,
    readonly chatTallies: ChatTallies = createChatTallies(),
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
      if (conversationId) this.chatTallies.update(conversationId, (t) => addReceipt(t, receipt));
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
    this.chatTallies.forget();
  }

  private counter(key: TallyCounter, n: number, conversationId?: string): void {
    try {
      if (conversationId) this.chatTallies.update(conversationId, (t) => addToCounter(t, key, n));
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

/**
 * The page's one store, counting into the page's chat tallies: written when the page hides, its
 * pending write and the chats' tallies dropped by "Erase everything".
 */
export function createPagePrivacyReport(
  layer: ReportLayer,
  doc: Pick<Document, 'addEventListener' | 'visibilityState'> | undefined,
  onEraseEverything: (forget: () => void) => unknown,
  chatTallies: ChatTallies,
): PrivacyReportStore {
  const store = new PrivacyReportStore(
    layer,
    {
      now: () => new Date(),
      later: (fn, ms) => {
        const id = setTimeout(fn, ms);
        return () => clearTimeout(id);
      },
    },
    chatTallies,
  );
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
