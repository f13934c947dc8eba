// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { createLocalSeal } from '../store/local_seal';
import { createSealingVault } from '../store/testing/sealing_vault';
import { MemoryStorage } from '../store/testing/memory_storage';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { parseScheduleOffer, type ReminderRecord } from './reminder_model';
import { reminderFacade, syncChain, type HostReminderCalls } from './reminder_notifications';
import { ReminderCard, UNDO_MS } from './ReminderCard';
import { RemindersList } from './RemindersList';
import { ReminderEditor } from './ReminderEditor';
import { ReminderCardSlot, RemindersRailEntry, RemindersScreens } from './RemindersScreens';
import { RemindersController } from './reminders_controller';
import { putReminder } from './reminders_snapshot';
import { createRemindersStore, indexedDbKeyValue } from './reminders_store';
import { scaled } from '../lib/testing/time';

let mounted: Mounted | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(async () => {
  await mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
});

const record = (id: string, over: Partial<ReminderRecord> = {}): ReminderRecord => ({
  v: 1,
  id,
  kind: 'reminder',
  text: `Call ${id}`,
  wire: '',
  mode: 'direct',
  due: '2030-06-02T09:00',
  repeat: 'none',
  state: 'scheduled',
  createdAt: '2026-06-01T00:00:00.000Z',
  updatedAt: '2026-06-01T00:00:00.000Z',
  ...over,
});

const quietHost: HostReminderCalls = {
  status: async () => 'granted',
  ask: async () => true,
  setup: async () => null,
  pending: async () => [],
  schedule: async () => 0,
  cancel: async () => null,
  clearDelivered: async () => null,
  takeResponses: async () => [],
};

function controller() {
  const facade = reminderFacade(quietHost);
  const store = createRemindersStore({
    keyValue: indexedDbKeyValue(new IDBFactory()),
    seal: createLocalSeal(createSealingVault()),
    owner: new MemoryStorage(),
    channel: null,
  });
  return { store, controller: new RemindersController({ store, facade, chain: syncChain(facade) }) };
}

const waitFor = async (m: Mounted, check: () => boolean) => {
  for (const end = Date.now() + scaled(5_000); !check() && Date.now() < end;)
    await act(async () => new Promise((r) => setTimeout(r, 10)));
  return check();
};

const cardProps = {
  text: 'call Anna',
  at: new Date(2026, 5, 4, 9, 0),
  repeat: 'weekly:thu',
  timeSaid: false,
  mode: 'kloak' as const,
  disabled: false,
  onSave: () => undefined,
  onNotNow: () => undefined,
  onChange: () => undefined,
  onUndo: () => undefined,
  onEdit: () => undefined,
};

describe('reminder card', () => {
  it.each([
    ['open', ['call Anna', 'Every Thursday', 'No time was given, so it’s set for 09:00', 'Not now', 'Kloak'], []],
    ['dismissed', ['Not saved', 'Save'], ['Not now']],
    ['cancelled', ['Reminder not set'], ['Save']],
    ['replaced', [], ['call Anna', 'Reminder']],
  ] as const)('in state %s shows what it should', async (state, shown, hidden) => {
    mounted = await mountDom(<ReminderCard {...cardProps} state={state} />);
    for (const text of shown) expect(mounted.text()).toContain(text);
    for (const text of hidden) expect(mounted.text()).not.toContain(text);
  });

  it('a saved card offers Undo for ten seconds, then Edit by itself', async () => {
    let clock = 1_000_000;
    vi.useFakeTimers();
    mounted = await mountDom(<ReminderCard {...cardProps} state="saved" savedAt={clock} now={() => clock} timeSaid />);
    expect(mounted.text()).toContain('Undo');
    clock += UNDO_MS + 50;
    await act(async () => vi.advanceTimersByTime(UNDO_MS + 50));
    expect(mounted.text()).toContain('Edit');
    expect(mounted.text()).not.toContain('Undo');
  });

  it('every button is disabled while a reply is on its way', async () => {
    mounted = await mountDom(<ReminderCard {...cardProps} state="open" disabled />);
    expect([...mounted.container.querySelectorAll('button')].every((b) => b.disabled)).toBe(true);
  });
});

describe('reminders list', () => {
  it('three quick deletes and closing at once delete all three', async () => {
    const deleted: string[] = [];
    const list = (open: boolean) =>
      open ? (
        <RemindersList
          reminders={[record('a'), record('b'), record('c')]}
          reducedMotion={() => false}
          onClose={() => undefined}
          onNew={() => undefined}
          onEdit={() => undefined}
          onDone={() => undefined}
          onSnooze={() => undefined}
          onDelete={(id) => deleted.push(id)}
        />
      ) : null;
    mounted = await mountDom(list(true));
    // The rows' leave timers are held, so "quick" does not depend on the machine's speed.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      for (const button of [...mounted.container.querySelectorAll('button')].filter((b) => b.textContent === 'Delete'))
        await mounted.click(button);
      expect(deleted).toEqual([]);
      await mounted.render(list(false));
    } finally {
      vi.useRealTimers();
    }
    expect(deleted.sort()).toEqual(['a', 'b', 'c']);
  });

  it('groups past, upcoming and done, and says when notifications are off', async () => {
    mounted = await mountDom(
      <RemindersList
        reminders={[
          record('p', { due: '2020-01-01T09:00', text: 'past one' }),
          record('u', { text: 'coming one' }),
          record('d', { state: 'done', doneAt: '2026-05-01T00:00:00.000Z', text: 'done one' }),
        ]}
        notice="Notifications are off for Orvane. Reminders show here only."
        onClose={() => undefined}
        onNew={() => undefined}
        onEdit={() => undefined}
        onDone={() => undefined}
        onSnooze={() => undefined}
        onDelete={() => undefined}
      />,
    );
    const headings = [...document.querySelectorAll('.reminders-group-title')].map((h) => h.textContent);
    expect(headings).toEqual(['Past', 'Upcoming', 'Done']);
    expect(document.body.textContent).toContain('Notifications are off for Orvane.');
  });
});

describe('controller screens', () => {
  const offer = parseScheduleOffer({ kind: 'reminder', what: 'call [TOKEN_1]', at: '2030-06-02T09:00:00Z' })!;

  it('a card shows the restored text, and the rail badge counts a past reminder', async () => {
    const { store, controller: c } = controller();
    await store.update((s) => putReminder(s, record('old', { due: '2020-01-01T09:00' })));
    c.takeOffer('chat', 1, offer, 'kloak');
    mounted = await mountDom(
      <>
        <RemindersScreens controller={c} />
        <RemindersRailEntry controller={c} onOpen={() => undefined} />
        <ReminderCardSlot
          controller={c}
          input={{
            conversationId: 'chat',
            index: 1,
            busy: false,
            askText: '',
            restore: (t) => t.replace('[TOKEN_1]', 'Anna'),
          }}
        />
      </>,
    );
    expect(await waitFor(mounted, () => mounted!.text().includes('call Anna'))).toBe(true);
    expect(mounted.container.querySelector('.rail-badge')?.textContent).toBe('1');
    await mounted.click(mounted.container.querySelector('[data-entry="reminders"]'));
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain('Reminders');
  });

  // A text of 199 units followed by an emoji: a cut in UTF-16 units would keep half of it.
  it('a chip opens the editor with the asked text cut whole at 200', async () => {
    const { controller: c } = controller();
    c.takeOffer('chat', 1, { kind: 'chip' }, 'direct');
    const ask = `${'a'.repeat(199)}😀 more`;
    mounted = await mountDom(
      <>
        <RemindersScreens controller={c} />
        <ReminderCardSlot
          controller={c}
          input={{ conversationId: 'chat', index: 1, busy: false, askText: ask, restore: (t) => t }}
        />
      </>,
    );
    expect(await waitFor(mounted, () => mounted!.text().includes('Set a reminder?'))).toBe(true);
    await mounted.click(mounted.button('Set a reminder?'));
    const input = document.querySelector<HTMLInputElement>('.reminder-editor input[type="text"]');
    expect(input?.value).toBe('a'.repeat(199));
  });
});

describe('reminder editor', () => {
  it('a typed text is cut whole at 200 and saved with the entered minute and rule', async () => {
    const saved: { text: string; at: Date; repeat: string }[] = [];
    mounted = await mountDom(
      <ReminderEditor
        initial={{ text: '', at: new Date(2026, 5, 4, 9, 30), repeat: 'weekly' }}
        isNew
        onSave={(result) => saved.push(result)}
        onCancel={() => undefined}
      />,
    );
    const save = () => [...document.querySelectorAll<HTMLButtonElement>('.reminder-editor button')].at(-1)!;
    expect(save().disabled).toBe(true);
    await mounted.type(document.querySelector('.reminder-editor input[type="text"]'), `${'a'.repeat(199)}😀 and more`);
    expect(save().disabled).toBe(false);
    await mounted.click(save());
    expect(saved).toEqual([{ text: 'a'.repeat(199), at: new Date(2026, 5, 4, 9, 30), repeat: 'weekly:thu' }]);
  });
});
