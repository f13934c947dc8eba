// Export files dropped on the window wait here for the import panel, which opens to take them.
// One per application, built by the root: the chat's files port hands in, the panel takes.
type Listener = (files: File[]) => void;

export interface ImportHandoff {
  handOff(files: readonly File[]): void;
  /** The files waiting for the panel, once. */
  take(): File[];
  /** Tells `listener` of every later hand-off until the returned stop. */
  listen(listener: Listener): () => void;
}

export function createImportHandoff(): ImportHandoff {
  let waiting: File[] = [];
  const listeners = new Set<Listener>();
  const take = () => {
    const files = waiting;
    waiting = [];
    return files;
  };
  return {
    handOff(files) {
      waiting = [...files];
      for (const listener of [...listeners]) listener(take());
    },
    take,
    listen(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
