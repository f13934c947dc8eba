// How the thread makes way for a reply: the room kept below the content so that the last user
// message can stand near the top of the thread however short the reply is so far. Measures in
// pixels, read from the thread as it is laid out now.

// The gap left above the user message that stands at the top.
export const TOP_GAP = 16;

export type ThreadMeasure = {
  // Where the last user message begins, and where the room begins (the content's end), within
  // the scrolled content.
  messageTop: number;
  roomTop: number;
  // What the content holds below the room (its padding).
  below: number;
  // The height of what shows.
  clientHeight: number;
};

// The room that lets the content end exactly one screen below the message's top (less the
// gap): none once the reply itself reaches that far.
export function roomBelow({ messageTop, roomTop, below, clientHeight }: ThreadMeasure): number {
  const end = scrollTopFor(messageTop) + clientHeight;
  return Math.max(0, Math.ceil(end - roomTop - below));
}

// Where the thread scrolls to bring the message near its top.
export function scrollTopFor(messageTop: number): number {
  return Math.max(0, messageTop - TOP_GAP);
}

// The thread is "far from its end" when the end lies more than one screen below what shows.
export function farFromEnd(thread: { scrollHeight: number; scrollTop: number; clientHeight: number }): boolean {
  return thread.scrollHeight - thread.scrollTop - thread.clientHeight > thread.clientHeight;
}
