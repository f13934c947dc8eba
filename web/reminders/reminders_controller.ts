// What the reminder screens do: offers of chat replies become cards, cards and the editor save
// reminders (asking for notifications first when the answer is still open), the user's actions
// on notifications change the reminders, and every change of the list resyncs the desktop.
import { cutAtCodePoint } from '../lib/code_points';
import {
  createReminderFromOffer,
  markReminderDone,
  newReminderId,
  parseScheduleOffer,
  snoozeReminder,
  writeLocalMinute,
  type ReminderOfferParsed,
  type ReminderRecord,
  type RepeatRule,
} from './reminder_model';
import type { NotifyStatus, ReminderAction, ReminderFacade, SyncChain } from './reminder_notifications';
import {
  cardConversationId,
  deleteReminder,
  findCard,
  isReminderOffer,
  pendingOfferSummary,
  putCard,
  putReminder,
  takeOfferCard,
  updateReminder,
  type ChatMode,
  type RemindersSnapshot,
} from './reminders_snapshot';
import type { RemindersStore } from './reminders_store';

export type EditorTarget =
  | { kind: 'card'; key: string; text: string }
  | { kind: 'reminder'; id: string }
  | { kind: 'new'; text: string; mode: ChatMode; conversationId?: string };

export type EditorResult = { text: string; at: Date; repeat: RepeatRule };

export type RemindersView = {
  snapshot: RemindersSnapshot | undefined;
  status: NotifyStatus;
  editor: EditorTarget | undefined;
  prompt: boolean;
  listOpen: boolean;
};

export type ControllerDeps = {
  store: RemindersStore;
  facade: ReminderFacade;
  chain: SyncChain;
  now?: () => Date;
  random?: () => number;
  onNativeEvent?: (handler: (message: { type: string }) => void) => () => void;
  document?: Pick<Document, 'addEventListener' | 'removeEventListener' | 'visibilityState'>;
};

const TEXT_MAX = 200;

export class RemindersController {
  private view: RemindersView = {
    snapshot: undefined,
    status: 'unavailable',
    editor: undefined,
    prompt: false,
    listOpen: false,
  };
  private readonly listeners = new Set<() => void>();
  private waiting: (() => void) | undefined;
  private syncedList: ReminderRecord[] | undefined;
  private readonly now: () => Date;

  constructor(private readonly deps: ControllerDeps) {
    this.now = deps.now ?? (() => new Date());
  }

  // ---- the view's side -------------------------------------------------------------------

  snapshot = (): RemindersView => this.view;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<RemindersView>): void {
    this.view = { ...this.view, ...patch };
    for (const listener of [...this.listeners]) listener();
  }

  /** Starts the controller's work; the returned function stops it. */
  mount(): () => void {
    const stops: (() => void)[] = [];
    stops.push(
      this.deps.store.subscribe((snapshot) => {
        this.set({ snapshot });
        this.syncIfChanged(snapshot);
      }),
    );
    const current = this.deps.store.current();
    if (current) this.set({ snapshot: current });
    void this.refreshStatus();
    void this.deps.facade.setup();
    void this.deps.store.load().then((snapshot) => {
      this.set({ snapshot });
      this.syncIfChanged(snapshot);
      return this.drainResponses();
    });
    const doc = this.deps.document;
    if (doc) {
      const onVisible = () => {
        if (doc.visibilityState === 'visible') void this.refreshStatus();
      };
      doc.addEventListener('visibilitychange', onVisible);
      stops.push(() => doc.removeEventListener('visibilitychange', onVisible));
    }
    if (this.deps.onNativeEvent)
      stops.push(
        this.deps.onNativeEvent((message) => {
          if (message.type === 'reminder-response') void this.drainResponses();
        }),
      );
    return () => stops.forEach((stop) => stop());
  }

  // A list read from a stored value that could not be opened is not the truth: syncing it
  // would cancel every notification, so nothing is synced until a read or a write succeeds.
  private syncIfChanged(snapshot: RemindersSnapshot): void {
    if (!this.deps.store.trusted()) return;
    if (this.syncedList === snapshot.reminders) return;
    this.syncedList = snapshot.reminders;
    void this.deps.chain.sync(snapshot.reminders);
  }

  private async refreshStatus(): Promise<NotifyStatus> {
    const status = await this.deps.facade.status();
    this.set({ status });
    return status;
  }

  private async drainResponses(): Promise<void> {
    await this.deps.store.load();
    const responses = await this.deps.facade.takeResponses();
    for (const { id, action } of responses) await this.respond(id, action);
  }

  // ---- actions on reminders ----------------------------------------------------------------

  private find(id: string): ReminderRecord | undefined {
    return this.deps.store.current()?.reminders.find((r) => r.id === id);
  }

  /** A notification's button or a row's link; "open" and anything else opens the list. */
  async respond(id: string, action: ReminderAction | string): Promise<void> {
    if (action === 'done') {
      if (!this.find(id)) return;
      await this.deps.store.update((s) => updateReminder(s, id, (r) => markReminderDone(r, this.now())));
      await this.deps.facade.clearDelivered([id]).catch(() => undefined);
      return;
    }
    if (action === 'hour' || action === 'tomorrow') {
      if (!this.find(id)) return;
      await this.deps.store.update((s) => updateReminder(s, id, (r) => snoozeReminder(r, action, this.now())));
      return;
    }
    this.openList();
  }

  async deleteReminder(id: string): Promise<void> {
    await this.deps.store.update((s) => deleteReminder(s, id, this.now()));
    await this.deps.facade.clearDelivered([id]).catch(() => undefined);
  }

  openList(): void {
    this.set({ listOpen: true });
  }

  closeList(): void {
    this.set({ listOpen: false });
  }

  // ---- offers and cards --------------------------------------------------------------------

  readOffer(value: unknown): ReminderOfferParsed | undefined {
    return parseScheduleOffer(value);
  }

  takeOffer(conversationId: string, index: number, offer: ReminderOfferParsed, mode: ChatMode): void {
    void this.deps.store.update((s) => takeOfferCard(s, conversationId, index, offer, mode, this.now()));
  }

  pendingSummary(conversationId: string): { kind: string; what: string; whenWords: string } | undefined {
    try {
      const snapshot = this.deps.store.current();
      return snapshot ? pendingOfferSummary(snapshot, conversationId) : undefined;
    } catch {
      return undefined;
    }
  }

  saveCard(key: string, text: string, result?: EditorResult): void {
    const card = this.deps.store.current() && findCard(this.deps.store.current()!, key);
    if (!card || !isReminderOffer(card.offer)) return;
    const offer = card.offer;
    this.ensurePermission(() => {
      const now = this.now();
      const record = createReminderFromOffer(offer, {
        id: newReminderId(now, this.deps.random),
        text: result?.text ?? text,
        mode: card.mode ?? 'direct',
        now,
        conversationId: cardConversationId(key),
        ...(result ? { due: writeLocalMinute(result.at), repeat: result.repeat } : {}),
      });
      void this.deps.store.update((s) => {
        const next = putReminder(s, record);
        const still = findCard(next, key);
        return still ? putCard(next, { ...still, state: 'saved', reminderId: record.id, at: now.toISOString() }) : next;
      });
    });
  }

  dismissCard(key: string): void {
    void this.deps.store.update((s) => {
      const card = findCard(s, key);
      return card ? putCard(s, { ...card, state: 'dismissed' }) : s;
    });
  }

  changeCard(key: string, text: string): void {
    this.set({ editor: { kind: 'card', key, text } });
  }

  undoCard(key: string): void {
    void this.deps.store.update((s) => {
      const card = findCard(s, key);
      if (!card) return s;
      const next = card.reminderId ? deleteReminder(s, card.reminderId, this.now()) : s;
      const { reminderId: _gone, ...rest } = findCard(next, key) ?? card;
      return putCard(next, { ...rest, state: 'open' });
    });
  }

  editCard(key: string): void {
    const card = this.deps.store.current() && findCard(this.deps.store.current()!, key);
    if (card?.reminderId && this.find(card.reminderId)) this.set({ editor: { kind: 'reminder', id: card.reminderId } });
  }

  openNew(text = '', mode: ChatMode = 'direct', conversationId?: string): void {
    this.set({
      editor: {
        kind: 'new',
        text: cutAtCodePoint(text, TEXT_MAX),
        mode,
        ...(conversationId ? { conversationId } : {}),
      },
    });
  }

  openReminder(id: string): void {
    this.set({ editor: { kind: 'reminder', id } });
  }

  closeEditor(): void {
    this.set({ editor: undefined });
  }

  saveEditor(result: EditorResult): void {
    const target = this.view.editor;
    this.set({ editor: undefined });
    if (!target) return;
    const text = cutAtCodePoint(result.text.trim(), TEXT_MAX);
    if (target.kind === 'card') {
      this.saveCard(target.key, text, { ...result, text });
      return;
    }
    if (target.kind === 'reminder') {
      const now = this.now();
      void this.deps.store.update((s) =>
        updateReminder(s, target.id, (r) => {
          const { snoozedTo: _s, doneThrough: _t, doneAt: _d, ...rest } = r;
          return {
            ...rest,
            text,
            wire: r.mode === 'kloak' && text !== r.text ? '' : r.wire,
            due: writeLocalMinute(result.at),
            repeat: result.repeat,
            state: 'scheduled',
            updatedAt: now.toISOString(),
          };
        }),
      );
      return;
    }
    this.ensurePermission(() => {
      const now = this.now();
      const stamp = now.toISOString();
      const record: ReminderRecord = {
        v: 1,
        id: newReminderId(now, this.deps.random),
        kind: 'reminder',
        text,
        wire: '',
        mode: target.mode,
        ...(target.conversationId ? { conversationId: target.conversationId } : {}),
        due: writeLocalMinute(result.at),
        repeat: result.repeat,
        state: 'scheduled',
        createdAt: stamp,
        updatedAt: stamp,
      };
      void this.deps.store.update((s) => putReminder(s, record));
    });
  }

  // ---- asking for notifications ------------------------------------------------------------

  private ensurePermission(then: () => void): void {
    void this.refreshStatus().then((status) => {
      if (status !== 'ask') {
        then();
        return;
      }
      this.waiting = then;
      this.set({ prompt: true });
    });
  }

  async allowNotifications(): Promise<void> {
    const granted = await this.deps.facade.ask();
    this.set({ status: granted ? 'granted' : 'denied' });
    this.finishPrompt();
  }

  notNow(): void {
    this.finishPrompt();
  }

  private finishPrompt(): void {
    const then = this.waiting;
    this.waiting = undefined;
    this.set({ prompt: false });
    then?.();
  }
}
