// @vitest-environment happy-dom
// A streaming reply is drawn by its own answer, against the stand-in service: the chat screen
// itself is drawn as the reply begins and ends, not for every piece or frame.
import { describe, expect, it, vi } from 'vitest';
import type { StreamedText } from './framed_text';
import { container, messages, mount, screenSuite, send, svc } from './testing/screen_suite.node';
import { scaled } from '../lib/testing/time';

screenSuite();

describe('a streaming reply on the screen', { timeout: scaled(20_000) }, () => {
  it('draws the screen once as the reply begins and once as it ends, and the answer as it grows', async () => {
    const reply = 'Ghent has great waffles, a castle, canals and the Altarpiece.';
    await svc.set('chat', { reply, pieces: 12, pieceDelayMs: 60 });
    const screen = await mount();
    const streams: (StreamedText | undefined)[] = [];
    screen.subscribe(() => {
      const { streaming } = screen.snapshot();
      if (streaming !== streams.at(-1)) streams.push(streaming);
    });
    await send('Plan a weekend in Ghent');

    // The streaming answer shows the reply's beginning before the reply is committed.
    await vi.waitFor(
      () => {
        const shown = container.querySelector('[data-role="streaming"]')?.textContent ?? '';
        expect(shown.length).toBeGreaterThan(0);
        expect(reply.startsWith(shown)).toBe(true);
      },
      { timeout: 10_000 },
    );
    expect(messages()).toHaveLength(1);

    await vi.waitFor(() => expect(messages()).toHaveLength(2), { timeout: 10_000 });
    expect(streams).toHaveLength(2);
    expect(streams[1]).toBeUndefined();
    // The committed answer ended the stream: a text handed over late is never taken.
    streams[0]!.push(() => 'late');
    expect(streams[0]!.take()).toBeUndefined();
    expect(messages()[1][1]).toBe(reply);
  });
});
