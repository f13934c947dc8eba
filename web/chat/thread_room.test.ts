import { describe, expect, it } from 'vitest';
import { farFromEnd, roomBelow, scrollTopFor, TOP_GAP } from './thread_room';

// A thread 600 px high whose content pads 32 px below the room.
const measure = (messageTop: number, roomTop: number) => ({ messageTop, roomTop, below: 32, clientHeight: 600 });

describe('the room below the last user message', () => {
  it.each([
    // The message at 2,000 px, the content ending 80 px below it: the room fills the screen.
    ['a reply just begun', measure(2000, 2080), 2000 - TOP_GAP + 600 - 2080 - 32],
    // The reply grows into the room, which shrinks by as much.
    ['a reply grown 300 px', measure(2000, 2380), 2000 - TOP_GAP + 600 - 2380 - 32],
    ['a reply that fills the screen', measure(2000, 2600), 0],
    // Near the top of a short thread the room still lets the message come up.
    ['a message near the top', measure(40, 120), 40 - TOP_GAP + 600 - 120 - 32],
  ])('%s', (_name, m, room) => {
    expect(roomBelow(m)).toBe(room);
    // With the room, the content ends one screen below where the thread scrolls to.
    if (room > 0) expect(m.roomTop + room + m.below).toBe(scrollTopFor(m.messageTop) + m.clientHeight);
  });

  it('a message at the very top scrolls to 0', () => {
    expect(scrollTopFor(4)).toBe(0);
  });

  it.each([
    [{ scrollHeight: 3000, scrollTop: 1000, clientHeight: 600 }, true],
    [{ scrollHeight: 2200, scrollTop: 1000, clientHeight: 600 }, false],
    [{ scrollHeight: 1600, scrollTop: 1000, clientHeight: 600 }, false],
  ])('the end is far: %o → %s', (thread, far) => {
    expect(farFromEnd(thread)).toBe(far);
  });
});
