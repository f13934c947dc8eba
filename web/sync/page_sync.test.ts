// The chat screen's sync hooks over a scripted controller: when the list is read again, what
// the open chat hears, and the long poll following the page's visibility.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { attachSyncToChatScreen, type SyncScreenPort } from './page_sync';
import type { SyncPhase, SyncStatus, UnlockResult } from './sync_controller';

function scriptedSync(phase: SyncPhase, unlock: UnlockResult = 'ok') {
  const statusListeners = new Set<(s: SyncStatus) => void>();
  const chatListeners = new Set<(ids: string[]) => void>();
  const calls: string[] = [];
  let current: SyncStatus = { phase, devices: [], lastSyncAt: null, error: null, joining: false, catchUp: null };
  const setPhase = (next: SyncPhase) => {
    current = { ...current, phase: next };
    for (const l of [...statusListeners]) l(current);
  };
  const port: SyncScreenPort = {
    status: () => current,
    loadSyncConfig: async () => current,
    unlockSync: async () => {
      calls.push('unlock');
      if (unlock === 'ok') setPhase('on');
      return unlock;
    },
    pullSync: async () => {
      calls.push('pull');
      return [];
    },
    startLongPoll: () => void calls.push('poll'),
    stopLongPoll: () => void calls.push('stop'),
    onSyncStatus: (l) => {
      statusListeners.add(l);
      return () => statusListeners.delete(l);
    },
    onSyncedChatsChanged: (l) => {
      chatListeners.add(l);
      return () => chatListeners.delete(l);
    },
  };
  const changed = (ids: string[]) => {
    for (const l of [...chatListeners]) l(ids);
  };
  return { port, calls, setPhase, changed };
}

function scriptedPage(visible = true) {
  const listeners = new Set<() => void>();
  return {
    visibility: {
      visible: () => visible,
      subscribe: (l: () => void) => {
        listeners.add(l);
        return () => listeners.delete(l);
      },
    },
    show(next: boolean) {
      visible = next;
      for (const l of [...listeners]) l();
    },
  };
}

const settle = () => new Promise((r) => setTimeout(r, 0));
let detach: (() => void) | undefined;
afterEach(() => detach?.());

describe('attachSyncToChatScreen', () => {
  it.each([
    ['locked, the unlock opens the store', 'locked', 'ok', ['unlock'], 1],
    ['locked, the unlock fails', 'locked', 'failed', ['unlock'], 0],
    ['already on', 'on', 'ok', [], 0],
    ['unlinked', 'unlinked', 'ok', [], 0],
  ] as const)('on mount, %s', async (_, phase, unlock, calls, refreshes) => {
    const sync = scriptedSync(phase, unlock);
    const refreshList = vi.fn();
    detach = attachSyncToChatScreen({ sync: sync.port, refreshList, visibility: scriptedPage().visibility });
    await settle();
    expect(sync.calls).toEqual(calls);
    expect(refreshList).toHaveBeenCalledTimes(refreshes);
  });

  it('an unlock from elsewhere (the locked row) reads the list again once', async () => {
    const sync = scriptedSync('locked', 'failed');
    const refreshList = vi.fn();
    detach = attachSyncToChatScreen({ sync: sync.port, refreshList, visibility: scriptedPage().visibility });
    await settle();
    expect(refreshList).not.toHaveBeenCalled();
    sync.setPhase('on');
    sync.setPhase('on');
    expect(refreshList).toHaveBeenCalledTimes(1);
  });

  it('changed chats read the list again and reach the open chat; no change does nothing; detached hears nothing', async () => {
    const sync = scriptedSync('on');
    const refreshList = vi.fn();
    const onChatsChanged = vi.fn();
    detach = attachSyncToChatScreen({
      sync: sync.port,
      refreshList,
      onChatsChanged,
      visibility: scriptedPage().visibility,
    });
    sync.changed([]);
    expect(refreshList).not.toHaveBeenCalled();
    sync.changed(['c1', 'c2']);
    expect(refreshList).toHaveBeenCalledTimes(1);
    expect(onChatsChanged).toHaveBeenCalledWith(['c1', 'c2']);
    detach();
    detach = undefined;
    sync.changed(['c3']);
    expect(onChatsChanged).toHaveBeenCalledTimes(1);
  });

  it('the long poll ends while the page is hidden and starts again, with a pull, when it shows', async () => {
    const sync = scriptedSync('on');
    const page = scriptedPage();
    detach = attachSyncToChatScreen({ sync: sync.port, visibility: page.visibility });
    page.show(false);
    page.show(true);
    expect(sync.calls).toEqual(['stop', 'poll', 'pull']);
  });
});
