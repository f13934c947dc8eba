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

// Work of the areas above that must finish before any erase of the client's data, log off
// included: reminders take their notifications off the desktop while their ids are still known.
const beforeErase = new Set<() => Promise<void>>();

/** Registers work the erase waits for (up to a limit); the returned function takes it back. */
export function onEraseData(job: () => Promise<void>): () => void {
  beforeErase.add(job);
  return () => beforeErase.delete(job);
}

export async function runBeforeEraseData(limitMs = 3000): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limitMs);
  });
  const jobs = [...beforeErase].map((job) => {
    try {
      return job().catch(() => undefined);
    } catch {
      return Promise.resolve();
    }
  });
  try {
    await Promise.race([Promise.all(jobs), timeout]);
  } finally {
    clearTimeout(timer);
  }
}
