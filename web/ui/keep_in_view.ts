// Brings an element into view and keeps it there for a moment: the cards above it fill in as
// they load and an opening sheet moves the focus, either of which would push it away again.
// The user's own scrolling, typing or pointing ends it at once. Needs a page.
const USER_MOVES = ['wheel', 'touchstart', 'keydown', 'pointerdown'] as const;

/** Shows the element `id` each frame for `ms`; answers the function that stops it early. */
export function keepInView(id: string, ms = 1500): () => void {
  const until = performance.now() + ms;
  let frame = 0;
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    cancelAnimationFrame(frame);
    for (const event of USER_MOVES) removeEventListener(event, stop, { capture: true });
  };
  const show = () => {
    if (stopped) return;
    document.getElementById(id)?.scrollIntoView?.({ block: 'start' });
    if (performance.now() < until) frame = requestAnimationFrame(show);
    else stop();
  };
  for (const event of USER_MOVES) addEventListener(event, stop, { capture: true, passive: true });
  show();
  return stop;
}
