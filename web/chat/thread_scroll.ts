// The thread's scrolling. A user message added to a thread of more than two messages comes up
// near the top, with room kept below it for the reply to grow into, and is held there while
// the turn runs, until the user scrolls by wheel, touch, keys or the scroll bar. "Latest" is
// offered while a turn runs and the end is more than one screen below.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import type { ChatMessage } from './thread';
import { farFromEnd, roomBelow, scrollTopFor } from './thread_room';

// Keys that scroll the thread when it has focus, which take the thread from the screen.
const SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' ']);

function lastUserMessage(thread: HTMLElement): HTMLElement | undefined {
  const users = thread.querySelectorAll<HTMLElement>('.thread-user');
  return users[users.length - 1];
}

// Sets the room to what the message needs now; the room element is the content's last child.
function fitRoom(thread: HTMLElement, room: HTMLElement, message: HTMLElement | undefined): void {
  if (!message) {
    room.style.height = '0px';
    return;
  }
  const inner = room.parentElement;
  const below = inner ? parseFloat(getComputedStyle(inner).paddingBottom) || 0 : 0;
  const height = roomBelow({
    messageTop: message.offsetTop,
    roomTop: room.offsetTop,
    below,
    clientHeight: thread.clientHeight,
  });
  room.style.height = `${height}px`;
}

// `chat` names the open conversation; `streaming` is the reply being streamed, which calls the
// returned `follow` after each of its draws.
export function useThreadScroll(
  chat: string,
  messages: readonly ChatMessage[],
  streaming: object | undefined,
  busy: boolean,
) {
  const thread = useRef<HTMLElement>(null);
  const room = useRef<HTMLDivElement>(null);
  const [far, setFar] = useState(false);
  const seen = useRef({ chat, count: messages.length });
  // The room is kept for the last user message from its send until the thread is replaced.
  const anchored = useRef(false);
  // The thread follows that message while its turn runs, until the user scrolls.
  const following = useRef(false);

  // The room, the followed message's place and "Latest", for the thread as drawn now.
  const follow = useCallback(() => {
    const element = thread.current;
    if (!element) return;
    const message = anchored.current ? lastUserMessage(element) : undefined;
    if (room.current) fitRoom(element, room.current, message);
    if (following.current && message) element.scrollTop = scrollTopFor(message.offsetTop);
    setFar(farFromEnd(element));
  }, []);

  // On mount nothing is anchored or followed yet, so the first reading of the layout waits for
  // the first frame: read inside the chat screen's first commit, it laid the whole screen out
  // in that task.
  const mounted = useRef(false);
  useLayoutEffect(() => {
    const before = seen.current;
    seen.current = { chat, count: messages.length };
    const added = before.chat === chat && messages.length === before.count + 1 && messages.at(-1)?.role === 'user';
    if (added && messages.length > 2) anchored.current = following.current = true;
    else if (before.chat !== chat || messages.length < before.count || messages.length <= 2)
      anchored.current = following.current = false;
    if (mounted.current) {
      follow();
      return undefined;
    }
    mounted.current = true;
    const frame = requestAnimationFrame(follow);
    return () => cancelAnimationFrame(frame);
  }, [chat, messages, streaming, follow]);

  // The turn ended: what is drawn later (a picture loading, follow-ups) moves nothing.
  useLayoutEffect(() => {
    if (!busy) following.current = false;
  }, [busy]);

  const stopFollowing = useCallback(() => {
    following.current = false;
  }, []);

  return {
    ref: thread,
    roomRef: room,
    far,
    follow,
    handlers: {
      onScroll: () => {
        if (thread.current) setFar(farFromEnd(thread.current));
      },
      onWheel: stopFollowing,
      onTouchMove: stopFollowing,
      onKeyDown: (event: { key: string }) => {
        if (SCROLL_KEYS.has(event.key)) stopFollowing();
      },
      // A press on the thread itself, not its content, is on the scroll bar.
      onMouseDown: (event: { target: EventTarget; currentTarget: EventTarget }) => {
        if (event.target === event.currentTarget) stopFollowing();
      },
    },
    toEnd: () => {
      following.current = false;
      const element = thread.current;
      element?.scrollTo?.({ top: element.scrollHeight, behavior: 'smooth' });
    },
  };
}
