// What an erase must forget or finish first, registered by the areas that hold it (the privacy
// report drops its pending write, or that write would land after the wipe; reminders take their
// notifications off the desktop while their ids are still known). The store sits below those
// areas, so they come to it rather than it importing them; the composition root makes one set.
import { settledWithin } from '../lib/settle';

export interface EraseHooks {
  /** Registers a forgetter "Erase everything" runs before the wipe; the returned function takes it back. */
  onEraseEverything(forget: () => void): () => void;
  /** Registers work any erase, log off included, waits for (up to a limit); the returned function takes it back. */
  onEraseData(job: () => Promise<void>): () => void;
  forgetBeforeErase(): void;
  runBeforeEraseData(limitMs?: number): Promise<void>;
}

export function createEraseHooks(): EraseHooks {
  const forgetters = new Set<() => void>();
  const beforeErase = new Set<() => Promise<void>>();
  return {
    onEraseEverything(forget) {
      forgetters.add(forget);
      return () => forgetters.delete(forget);
    },
    onEraseData(job) {
      beforeErase.add(job);
      return () => beforeErase.delete(job);
    },
    forgetBeforeErase() {
      for (const forget of [...forgetters]) {
        try {
          forget();
        } catch {
          // Nothing held in memory, or its own failure: the erase goes on.
        }
      }
    },
    async runBeforeEraseData(limitMs = 3000) {
      const jobs = [...beforeErase].map((job) => {
        try {
          return job().catch(() => undefined);
        } catch {
          return Promise.resolve();
        }
      });
      await settledWithin(Promise.all(jobs), limitMs);
    },
  };
}
