import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings } from '../kloak/index';
import type { DisplayRun } from './display_runs';
import type { FrameClock } from './render/index';
import { PacedReply } from './paced_reply';

// Frames and timers that run only when the test says so; a frame comes a 60 Hz frame after the
// one before it.
function manualClock(hidden = false) {
  let time = 0;
  const frames = new Set<() => void>();
  const timers = new Set<() => void>();
  const asked = { frames: 0 };
  const clock: FrameClock = {
    requestFrame(callback) {
      asked.frames += 1;
      frames.add(callback);
      return () => frames.delete(callback);
    },
    setTimer(callback) {
      timers.add(callback);
      return () => timers.delete(callback);
    },
    hidden: () => hidden,
    now: () => time,
  };
  return {
    clock,
    frames,
    timers,
    asked,
    frame: () => {
      time += 1000 / 60;
      const due = [...frames];
      frames.clear();
      due.forEach((f) => f());
    },
    // The fallback timer, as a hidden window runs it.
    timeout: () => {
      time += 100;
      const due = [...timers];
      timers.clear();
      due.forEach((t) => t());
    },
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const textOf = (runs: DisplayRun[]) => runs.map((run) => run.text).join('');

function vault(): PlaceholderVault {
  const v = new PlaceholderVault('streamed');
  v.put({
    placeholder: '[TOKEN_1]',
    original: 'Tamsin Quellby',
    type: 'PERSON_NAME',
    rehydratable: true,
    confidence: 0.9,
  });
  return v;
}

describe('PacedReply', () => {
  it.each([
    ['pieces that grow at the end', ['Hello [TOKEN_1]. ', 'Hello [TOKEN_1]. How are', 'Hello [TOKEN_1]. How are you?']],
    ['a rewrite of text already shown', ['## Plan\nWalk to the ', 'Plan\nWalk to the river and back.']],
    ['a rewrite inside a surrogate pair', ['Tea 😀 then', 'Tea 😁 then rest.']],
  ])('draws the last text in full after %s', async (_name, offers) => {
    const page = manualClock();
    const drawn: DisplayRun[][] = [];
    const reply = new PacedReply({ kind: 'direct', vault: vault() }, (runs) => drawn.push(runs), {
      clock: page.clock,
      pause: () => 0,
    });
    for (const text of offers) {
      reply.offer(text);
      await settle();
      page.frame();
    }
    await settle();
    page.frame();
    expect(textOf(drawn.at(-1)!)).toBe(offers.at(-1)!.replace('[TOKEN_1]', 'Tamsin Quellby'));
    reply.close();
  });

  it('draws once per frame however many portions came in between', async () => {
    const page = manualClock();
    let draws = 0;
    const reply = new PacedReply({ kind: 'direct', vault: vault() }, () => draws++, {
      clock: page.clock,
      pause: () => 0,
    });
    reply.offer('One two three four five six seven eight nine ten eleven twelve. '.repeat(20));
    for (let k = 0; k < 20; k++) await settle();
    expect(page.frames.size).toBe(1);
    expect(draws).toBe(0);
    page.frame();
    expect(draws).toBe(1);
    reply.close();
  });

  it('in a hidden window the timer draws, and after close nothing more is drawn', async () => {
    const page = manualClock(true);
    const drawn: DisplayRun[][] = [];
    const settings = defaultViewSettings;
    const reply = new PacedReply(
      { kind: 'kloak', vault: vault(), settings, reveal: false },
      (runs) => drawn.push(runs),
      {
        clock: page.clock,
        pause: () => 0,
      },
    );
    reply.offer('I wrote to [TOKEN_1]. ');
    await settle();
    expect(page.frames.size).toBe(0);
    page.timeout();
    expect(drawn.at(-1)!.some((run) => run.kind === 'pii' && run.text === '[Kloak_1]')).toBe(true);
    reply.close();
    reply.offer('I wrote to [TOKEN_1]. And more.');
    await settle();
    page.timeout();
    expect(drawn).toHaveLength(1);
  });

  // 200 words of 5 characters: while over 400 wait, a word every 2 ms.
  const words = Array.from({ length: 200 }, (_, i) => `w${i % 10}rd `).join('');

  it('lets out at each frame the words due by then, one frame asked at a time, none once all is shown', async () => {
    const page = manualClock();
    const drawn: string[] = [];
    const reply = new PacedReply({ kind: 'direct', vault: vault() }, (runs) => drawn.push(textOf(runs)), {
      clock: page.clock,
    });
    reply.offer(words);
    await settle();
    for (let k = 0; k < 200 && page.frames.size > 0; k++) {
      const asked = page.asked.frames;
      page.frame();
      await settle();
      expect(page.asked.frames - asked).toBeLessThanOrEqual(1);
    }
    // Words due at 0, 2, ..., 16 ms show in the first frame, at 16.7 ms.
    expect(drawn[0]).toBe(words.slice(0, 45));
    expect(drawn.at(-1)).toBe(words);
    expect([page.frames.size, page.timers.size]).toEqual([0, 0]);
    reply.close();
  });

  it('in a hidden window the timer lets out what is due, to the end', async () => {
    const page = manualClock(true);
    const drawn: string[] = [];
    const reply = new PacedReply({ kind: 'direct', vault: vault() }, (runs) => drawn.push(textOf(runs)), {
      clock: page.clock,
    });
    reply.offer(words);
    await settle();
    for (let k = 0; k < 50 && page.timers.size > 0; k++) {
      page.timeout();
      await settle();
    }
    expect(drawn[0]).toBe(words.slice(0, 5 * 51));
    expect(drawn.at(-1)).toBe(words);
    expect([page.frames.size, page.timers.size]).toEqual([0, 0]);
    reply.close();
  });

  it('stops at once on close: nothing more is drawn or asked for', async () => {
    const page = manualClock();
    let draws = 0;
    const reply = new PacedReply({ kind: 'direct', vault: vault() }, () => draws++, { clock: page.clock });
    reply.offer(words);
    page.frame();
    reply.close();
    reply.offerLater(() => `${words}more`);
    expect([draws, page.frames.size, page.timers.size]).toEqual([1, 0, 0]);
  });
});
