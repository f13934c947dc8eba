// @vitest-environment happy-dom
// Ending the session from the main chat screen, against the stand-in service.
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { messages, mount, screenSuite, send, svc } from './testing/screen_suite.node';
import { scaled } from '../lib/testing/time';

screenSuite();

// Real TLS and IndexedDB on a shared machine: a turn can take seconds, which is no fault.
describe('SessionEndController', { timeout: scaled(20_000) }, () => {
  it('log off stops the screen, erases, then signs out and ends on sign-in with an empty Kloak Chat', async () => {
    await svc.set('chat', { reply: 'Noted.' });
    const order: string[] = [];
    const screen = await mount({
      eraseForLogOff: async () => void order.push('erase'),
      eraseEverything: async () => void order.push('erase everything'),
      signOut: async () => {
        order.push('sign out');
        throw new Error('offline');
      },
      reload: () => void order.push('reload'),
      onLoggedOff: () => void order.push('sign-in screen'),
    });
    await send('Remember this');
    await vi.waitFor(() => expect(messages()).toHaveLength(2), { timeout: 10_000 });
    await vi.waitFor(() => expect(screen.snapshot().chats).toHaveLength(1));
    await act(async () => screen.sessionEnd.endSession('log-off'));
    expect(order).toEqual(['erase', 'sign out', 'sign-in screen']);
    expect(screen.snapshot()).toMatchObject({ mode: 'protected', messages: [], chats: [], busy: false });

    order.length = 0;
    await act(async () => screen.sessionEnd.endSession('erase'));
    expect(order).toEqual(['erase everything', 'reload']);
  });
});
