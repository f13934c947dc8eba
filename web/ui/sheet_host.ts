// The sheets over the chat screen that the features contribute: each registered by name, opened
// by name, and drawn in the order they opened (the last on top) by the app root's one place.
import type { ReactNode } from 'react';

export type FeatureSheet = {
  readonly name: string;
  draw(onClose: () => void): ReactNode;
};

export class SheetHost {
  private open: readonly string[] = [];
  private readonly listeners = new Set<() => void>();

  /** Opens the named sheet over those open; one already open stays where it is. */
  show(name: string): void {
    if (this.open.includes(name)) return;
    this.set([...this.open, name]);
  }

  close(name: string): void {
    if (this.open.includes(name)) this.set(this.open.filter((open) => open !== name));
  }

  /** When the screen they open over goes away. */
  closeAll(): void {
    if (this.open.length > 0) this.set([]);
  }

  isOpen(name: string): boolean {
    return this.open.includes(name);
  }

  /** The open sheets' names, bottom first; the same array until one opens or closes. */
  snapshot = (): readonly string[] => this.open;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(open: readonly string[]): void {
    this.open = open;
    for (const listener of [...this.listeners]) listener();
  }
}
