// What "Erase everything" must forget in memory before the wipe, registered by the areas that
// hold it (the privacy report drops its pending write, or that write would land after the wipe).
// The store sits below those areas, so they come to it rather than it importing them.

const forgetters = new Set<() => void>();

/** Registers a forgetter; the returned function takes it back. */
export function onEraseEverything(forget: () => void): () => void {
  forgetters.add(forget);
  return () => forgetters.delete(forget);
}

export function forgetBeforeErase(): void {
  for (const forget of [...forgetters]) {
    try {
      forget();
    } catch {
      // Nothing held in memory, or its own failure: the erase goes on.
    }
  }
}
