// @vitest-environment happy-dom
// A streaming reply's text reaches the screen once per frame, against the stand-in service.
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { PieceFrames } from './framed_text';
import { messages, mount, screenSuite, send, svc } from './testing/screen_suite.node';
import { scaled } from '../lib/testing/time';

screenSuite();

// Frames and their fallback timers that come only when the test says so.
function heldFrames() {
  const waiting: (() => void)[] = [];
  const frames: PieceFrames = {
    requestFrame(callback) {
      waiting.push(callback);
      return () => waiting.splice(waiting.indexOf(callback) >>> 0, 1);
    },
    after(_ms, callback) {
      waiting.push(callback);
      return { cancel: () => waiting.splice(waiting.indexOf(callback) >>> 0, 1) };
    },
  };
  const fire = () => {
    for (const callback of waiting.splice(0)) callback();
  };
  return { frames, waiting, fire };
}

describe('a streaming reply on the screen', { timeout: scaled(20_000) }, () => {
  it('shows the text so far once per frame, however many pieces came, and nothing after the answer', async () => {
    const reply = 'Ghent has great waffles, a castle, canals and the Altarpiece.';
    await svc.set('chat', { reply, pieces: 12, pieceDelayMs: 25 });
    const held = heldFrames();
    const screen = await mount(undefined, undefined, undefined, { frames: held.frames });
    const shown: string[] = [];
    screen.subscribe(() => {
      const { streaming } = screen.snapshot();
      if (streaming !== undefined && streaming !== shown.at(-1)) shown.push(streaming);
    });
    await send('Plan a weekend in Ghent');

    // Pieces come, but the screen takes none of them before a frame.
    await vi.waitFor(() => expect(held.waiting.length).toBeGreaterThan(0), { timeout: 10_000 });
    await new Promise((resolve) => setTimeout(resolve, 80));
    expect(shown).toEqual([]);
    await act(async () => held.fire());
    expect(shown).toHaveLength(1);
    expect(reply.startsWith(shown[0])).toBe(true);

    // The answer is committed, and a frame asked for before it brings back nothing.
    await vi.waitFor(() => expect(messages()).toHaveLength(2), { timeout: 10_000 });
    const frames = shown.length;
    await act(async () => held.fire());
    expect(screen.snapshot().streaming).toBeUndefined();
    expect(shown).toHaveLength(frames);
    expect(messages()[1][1]).toBe(reply);
  });
});
