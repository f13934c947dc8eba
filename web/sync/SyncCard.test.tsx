// @vitest-environment happy-dom
// The sync card and the locked row draw what the controller's status says and call it back.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SyncStatus } from './sync_controller';
import { SyncCard, type SyncCardPort } from './SyncCard';
import { SyncLockedRow } from './SyncLockedRow';
import { SyncPairingDialog } from './SyncPairingDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
  vi.useRealTimers();
});

function render(node: React.ReactNode) {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(node));
  return host;
}

const base: SyncStatus = {
  phase: 'unlinked',
  devices: [],
  lastSyncAt: null,
  error: null,
  joining: false,
  catchUp: null,
};

function port(status: Partial<SyncStatus>, calls: Partial<SyncCardPort> = {}) {
  let current = { ...base, ...status };
  const listeners = new Set<(s: SyncStatus) => void>();
  const p = {
    status: () => current,
    onSyncStatus: (l: (s: SyncStatus) => void) => (listeners.add(l), () => listeners.delete(l)),
    offerLink: vi.fn(async () => 'full' as const),
    checkLinkState: vi.fn(async () => 'waiting' as const),
    unlockSync: vi.fn(async () => 'ok' as const),
    pullSync: vi.fn(async () => []),
    unlinkSync: vi.fn(async () => true),
    resetSync: vi.fn(async () => true),
    lockedSyncedChatCount: vi.fn(async () => 3),
    ...calls,
    set(next: Partial<SyncStatus>) {
      current = { ...current, ...next };
      for (const l of listeners) l(current);
    },
  };
  return p;
}

const buttons = () => [...document.body.querySelectorAll('button')].map((b) => b.textContent);
const press = async (text: string) => {
  const button = [...document.body.querySelectorAll('button')].find((b) => b.textContent === text)!;
  await act(async () => button.click());
};

describe('sync card', () => {
  it('is hidden while the service does not offer sync', () => {
    const host = render(<SyncCard sync={port({ phase: 'off' })} />);
    expect(host.innerHTML).toBe('');
  });

  it('asks before linking and shows the failure in words', async () => {
    const p = port({ error: 'lost' });
    const host = render(<SyncCard sync={p} />);
    expect(host.textContent).toContain('The key that protected sync on this computer is gone');
    expect(buttons()).not.toContain('Reset sync');
    await press('Link to your phone');
    expect(document.body.querySelector('[role="dialog"]')?.textContent).toContain('Linking shares your kept chats');
    await press('Show the code');
    expect(p.offerLink).toHaveBeenCalledOnce();
    expect(host.textContent).toContain('No more devices can be linked.');
  });

  it('lists the devices with their state lines and offers unlink and reset', async () => {
    const now = Date.parse('2026-06-01T12:00:00Z');
    const p = port({
      phase: 'on',
      lastSyncAt: now - 60_000,
      devices: [
        { id: 'a', kind: 'mac', name: '', linkedAt: 0, lastSynced: 0, behind: false, pending: 0, me: true },
        {
          id: 'b',
          kind: 'phone',
          name: '',
          linkedAt: 0,
          lastSynced: now - 10 * 60_000,
          behind: false,
          pending: 0,
          me: false,
        },
        { id: 'c', kind: 'web', name: 'Work laptop', linkedAt: 0, lastSynced: 0, behind: true, pending: 0, me: false },
      ],
    });
    const host = render(<SyncCard sync={p} now={() => now} />);
    const rows = [...host.querySelectorAll('.sync-device')].map((r) => r.textContent);
    expect(rows[0]).toMatch(/^This computerLast synced /);
    expect(rows[1]).toBe('PhoneSynced within the last hour');
    expect(rows[2]).toBe('Work laptopCatching up');
    await press('Reset sync');
    const dialog = document.body.querySelector('[role="dialog"]')!;
    expect(dialog.textContent).toContain('Reset sync for all your devices?');
    await act(async () => dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(document.body.querySelector('[role="dialog"]')).toBeNull();
    expect(p.resetSync).not.toHaveBeenCalled();
  });

  it('shows the catch-up progress and, when done, that everything is here', () => {
    const p = port({ phase: 'on', catchUp: { got: 2, expected: 5, done: false } });
    const host = render(<SyncCard sync={p} />);
    expect(host.textContent).toContain('Chats arriving: 2 of 5');
    expect(host.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow')).toBe('40');
    act(() => p.set({ catchUp: { got: 5, expected: 5, done: true } }));
    expect(host.textContent).toContain('All your chats are here.');
  });
});

describe('pairing dialog', () => {
  it('counts down, checks every 2 seconds and tells of the expiry after one more check', async () => {
    vi.useFakeTimers();
    const check = vi.fn(async () => 'waiting' as const);
    const onDone = vi.fn();
    render(
      <SyncPairingDialog
        offer={{ qrText: 'QXS1:x', deviceId: 'd', expiresIn: 5 }}
        check={check}
        onDone={onDone}
        qrImage={async () => 'data:image/png;base64,AA'}
      />,
    );
    expect(document.body.textContent).toContain('The code expires in 0:05.');
    await act(async () => vi.advanceTimersByTime(4100));
    expect(check).toHaveBeenCalledTimes(2);
    expect(document.body.textContent).toContain('The code expires in 0:01.');
    await act(async () => vi.advanceTimersByTime(3500));
    expect(document.body.textContent).toContain('The code expired.');
    expect(onDone).not.toHaveBeenCalled();
  });

  it('closes as linked when the phone has accepted', async () => {
    const onDone = vi.fn();
    render(
      <SyncPairingDialog
        offer={{ qrText: 'QXS1:x', deviceId: 'd', expiresIn: 60 }}
        check={async () => 'linked'}
        onDone={onDone}
        qrImage={async () => null}
      />,
    );
    await press('Close');
    expect(onDone).toHaveBeenCalledWith(true);
  });
});

describe('locked row', () => {
  it('counts the locked chats and unlocks with one press', async () => {
    const p = port({ phase: 'locked' });
    const host = render(<SyncLockedRow sync={p} />);
    await act(async () => undefined);
    expect(host.textContent).toContain('3 synced chats are locked');
    await act(async () => host.querySelector('button')!.click());
    expect(p.unlockSync).toHaveBeenCalledOnce();
    expect(p.pullSync).toHaveBeenCalledOnce();
  });

  it.each([
    ['failed', 'That did not work. Check your connection and try again.'],
    ['keychain', 'The keyring could not be reached, so nothing was linked. Unlock your keyring and try again.'],
  ] as const)('shows the unlock failure %s under it', async (code, text) => {
    const p = port({ phase: 'locked' }, { unlockSync: vi.fn(async () => code) });
    const host = render(<SyncLockedRow sync={p} />);
    await act(async () => host.querySelector('button')!.click());
    expect(host.querySelector('[role="alert"]')?.textContent).toBe(text);
  });
});
