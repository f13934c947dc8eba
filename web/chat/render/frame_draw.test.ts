import { describe, expect, it } from 'vitest';
import { drawInterval, frameDraw, frameFallbackMs, type FrameClock } from './frame_draw';

function fakeClock(hidden: boolean) {
  let time = 0;
  const frames = new Set<() => void>();
  const timers = new Set<{ callback: () => void; ms: number }>();
  const clock: FrameClock = {
    requestFrame(callback) {
      frames.add(callback);
      return () => frames.delete(callback);
    },
    setTimer(callback, ms) {
      const timer = { callback, ms };
      timers.add(timer);
      return () => timers.delete(timer);
    },
    hidden: () => hidden,
    now: () => time,
  };
  return {
    clock,
    frames,
    timers,
    pass: (ms: number) => (time += ms),
    frame: () => {
      const due = [...frames];
      frames.clear();
      due.forEach((f) => f());
    },
    timeout: () => [...timers].forEach((t) => t.callback()),
  };
}

describe('frameDraw', () => {
  it('draws the latest value once per frame, however many came in between', () => {
    const page = fakeClock(false);
    const drawn: string[] = [];
    const draw = frameDraw((v: string) => drawn.push(v), page.clock);
    draw.push('a');
    draw.push('ab');
    draw.push('abc');
    expect(page.frames.size).toBe(1);
    page.frame();
    expect(drawn).toEqual(['abc']);
    // The frame cancelled its fallback timer.
    expect(page.timers.size).toBe(0);
    page.frame();
    expect(drawn).toEqual(['abc']);
  });

  it('after a draw, waits as long as it took before the next, whatever frames come', () => {
    const page = fakeClock(false);
    const drawn: number[] = [];
    // Each draw takes 30 ms of the page.
    const draw = frameDraw((v: number) => {
      drawn.push(v);
      page.pass(30);
    }, page.clock);
    draw.push(1);
    page.frame();
    draw.push(2);
    for (const ms of [16, 13]) {
      page.pass(ms);
      page.frame();
    }
    expect(drawn).toEqual([1]);
    page.pass(1);
    page.frame();
    expect(drawn).toEqual([1, 2]);
  });

  it('a quick draw still waits out the draw interval, however fast the frames come', () => {
    const page = fakeClock(false);
    const drawn: number[] = [];
    const draw = frameDraw((v: number) => {
      drawn.push(v);
      page.pass(1);
    }, page.clock);
    draw.push(1);
    page.frame();
    draw.push(2);
    // Frames every 2 ms, from the end of the first draw to just before the interval is out.
    for (let t = 1; t + 2 < drawInterval; t += 2) {
      page.pass(2);
      page.frame();
    }
    expect(drawn).toEqual([1]);
    page.pass(drawInterval);
    page.frame();
    expect(drawn).toEqual([1, 2]);
  });

  it('a draw longer than the stand-in timer makes that timer wait as long', () => {
    const page = fakeClock(true);
    const draw = frameDraw(() => page.pass(250), page.clock);
    draw.push(1);
    page.timeout();
    draw.push(2);
    expect([...page.timers].map((t) => t.ms)).toEqual([250]);
  });

  it('draws by the timer in a hidden window, which gets no frames', () => {
    const page = fakeClock(true);
    const drawn: number[] = [];
    const draw = frameDraw((v: number) => drawn.push(v), page.clock);
    draw.push(1);
    draw.push(2);
    expect(page.frames.size).toBe(0);
    expect([...page.timers].map((t) => t.ms)).toEqual([frameFallbackMs]);
    page.timeout();
    expect(drawn).toEqual([2]);
  });

  it('draws by the timer when a frame does not come', () => {
    const page = fakeClock(false);
    const drawn: number[] = [];
    frameDraw((v: number) => drawn.push(v), page.clock).push(7);
    page.timeout();
    expect(drawn).toEqual([7]);
    expect(page.frames.size).toBe(0);
  });

  it('flushes at once and forgets on cancel', () => {
    const page = fakeClock(false);
    const drawn: number[] = [];
    const draw = frameDraw((v: number) => drawn.push(v), page.clock);
    draw.push(1);
    draw.flush();
    draw.flush();
    draw.push(2);
    draw.cancel();
    page.frame();
    page.timeout();
    expect(drawn).toEqual([1]);
  });
});
