// The host's reminder notifications as the reminders screens use them: rejections become
// quiet answers, responses are read into {id, action}, and synchronisation runs one at a time.
import { translate } from '../i18n/index';
import { nativeApp, nativeReminders as host, type ReminderItemWire } from '../shell/bridge';
import { buildScheduleChanges, reminderIdFromIdentifier, type ReminderRecord } from './reminder_model';

export type NotifyStatus = 'granted' | 'denied' | 'ask' | 'unavailable';
export type ReminderAction = 'open' | 'done' | 'hour' | 'tomorrow';
export type ReminderResponse = { id: string; action: ReminderAction };

// The host's commands as the facade calls them; tests hand in their own.
export type HostReminderCalls = {
  status(): Promise<string>;
  ask(): Promise<boolean>;
  setup(done: string, hour: string, tomorrow: string): Promise<unknown>;
  pending(): Promise<string[]>;
  schedule(items: ReminderItemWire[]): Promise<unknown>;
  cancel(identifiers: string[]): Promise<unknown>;
  clearDelivered(reminderIds: string[]): Promise<unknown>;
  takeResponses(): Promise<unknown>;
};

const ACTIONS: readonly string[] = ['open', 'done', 'hour', 'tomorrow'];
const RESPONSES_READ = 64;

export function parseReminderResponses(value: unknown): ReminderResponse[] {
  if (!Array.isArray(value)) return [];
  const out: ReminderResponse[] = [];
  for (const entry of value.slice(0, RESPONSES_READ)) {
    if (typeof entry !== 'object' || entry === null) continue;
    const { identifier, action } = entry as Record<string, unknown>;
    if (typeof identifier !== 'string' || typeof action !== 'string' || !ACTIONS.includes(action)) continue;
    const id = reminderIdFromIdentifier(identifier);
    if (id) out.push({ id, action: action as ReminderAction });
  }
  return out;
}

const STATUSES: readonly string[] = ['granted', 'denied', 'ask', 'unavailable'];

export function reminderFacade(calls: HostReminderCalls) {
  return {
    status: (): Promise<NotifyStatus> =>
      calls.status().then(
        (s) => (STATUSES.includes(s) ? (s as NotifyStatus) : 'unavailable'),
        () => 'unavailable' as const,
      ),
    ask: (): Promise<boolean> =>
      calls.ask().then(
        (granted) => granted === true,
        () => false,
      ),
    setup: (): Promise<void> =>
      calls
        .setup(
          translate('reminders.action.done'),
          translate('reminders.action.hour'),
          translate('reminders.action.tomorrow'),
        )
        .then(
          () => undefined,
          () => undefined,
        ),
    pending: (): Promise<string[]> => calls.pending(),
    schedule: (items: ReminderItemWire[]) => calls.schedule(items),
    cancel: (identifiers: string[]) => calls.cancel(identifiers),
    clearDelivered: (reminderIds: string[]) => calls.clearDelivered(reminderIds),
    takeResponses: (): Promise<ReminderResponse[]> => calls.takeResponses().then(parseReminderResponses, () => []),
  };
}

export type ReminderFacade = ReturnType<typeof reminderFacade>;

export const nativeReminders: ReminderFacade = reminderFacade({
  status: host.status,
  ask: nativeApp.notifyPermission,
  setup: host.setup,
  pending: host.pending,
  schedule: host.schedule,
  cancel: host.cancel,
  clearDelivered: host.clearDelivered,
  takeResponses: host.takeResponses,
});

// Runs are chained on one promise: a run starts once the previous one settled, whatever its end.
export function syncChain(facade: ReminderFacade, now: () => Date = () => new Date()) {
  let tail: Promise<void> = Promise.resolve();
  const run = async (records: readonly ReminderRecord[]): Promise<void> => {
    const pending = await facade.pending();
    const { cancel, add } = buildScheduleChanges(records, pending, now(), (key) => translate(key));
    if (cancel.length > 0) await facade.cancel(cancel);
    if (add.length > 0) await facade.schedule(add);
  };
  return {
    sync(records: readonly ReminderRecord[]): Promise<void> {
      tail = tail.then(() => run(records)).catch(() => undefined);
      return tail;
    },
    /** Settles once every run queued so far is over. */
    idle: (): Promise<void> => tail,
    /** Queues the removal of every reminder request and of the delivered ones of the ids. */
    clearAll(knownIds: readonly string[]): Promise<void> {
      tail = tail
        .then(async () => {
          const ours = (await facade.pending().catch(() => [] as string[])).filter((i) => i.startsWith('rem-'));
          if (ours.length > 0) await facade.cancel(ours).catch(() => undefined);
          if (knownIds.length > 0) await facade.clearDelivered([...knownIds]).catch(() => undefined);
        })
        .catch(() => undefined);
      return tail;
    },
  };
}

export type SyncChain = ReturnType<typeof syncChain>;
