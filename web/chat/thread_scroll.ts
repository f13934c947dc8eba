// The thread's scrolling: a new user message comes up near the top, and "Latest" is offered
// while a turn runs and the end is more than one screen below.
import { useLayoutEffect, useRef, useState } from 'react';
import type { ChatMessage } from './thread';

// The thread is "far from its end" when the end lies more than one screen below what shows.
const farFromEnd = (thread: HTMLElement) =>
  thread.scrollHeight - thread.scrollTop - thread.clientHeight > thread.clientHeight;

export function useThreadScroll(messages: readonly ChatMessage[], streaming: string | undefined) {
  const thread = useRef<HTMLElement>(null);
  const [far, setFar] = useState(false);
  const seen = useRef(messages.length);
  useLayoutEffect(() => {
    const element = thread.current;
    const grew = messages.length > seen.current;
    seen.current = messages.length;
    if (!element) return;
    if (grew && messages.at(-1)?.role === 'user' && messages.length > 2) {
      const last = element.querySelectorAll<HTMLElement>('.thread-user');
      const target = last[last.length - 1];
      if (target) element.scrollTop = Math.max(0, target.offsetTop - 16);
    }
    setFar(farFromEnd(element));
  }, [messages, streaming]);
  return {
    ref: thread,
    far,
    onScroll: () => {
      if (thread.current) setFar(farFromEnd(thread.current));
    },
    toEnd: () => {
      const element = thread.current;
      element?.scrollTo?.({ top: element.scrollHeight, behavior: 'smooth' });
    },
  };
}
