// Export files dropped on the window wait here for the import panel, which opens to take them.
type Listener = (files: File[]) => void;

let waiting: File[] = [];
const listeners = new Set<Listener>();

export function handOffImportFiles(files: readonly File[]): void {
  waiting = [...files];
  for (const listener of listeners) listener(takeImportFiles());
}

/** The files waiting for the panel, once. */
export function takeImportFiles(): File[] {
  const files = waiting;
  waiting = [];
  return files;
}

export function onImportFiles(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
