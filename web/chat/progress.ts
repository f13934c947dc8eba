// Progress of a turn while its reply is on its way: the phases and the picture wait. Pure: it
// answers with catalogue keys, and the screen's timers drive it.

export type Phase = 'thinking' | 'searching' | 'forming';
export const phaseOrder: Record<Phase, number> = { thinking: 0, searching: 1, forming: 2 };
export const leastPhaseMs = 700;
export const secondLineMs = 8000;
export const waitingBubbleMs = 250;

export const isPhase = (value: string | undefined): value is Phase =>
  value === 'thinking' || value === 'searching' || value === 'forming';

export const phaseLabelKey = (phase: Phase): string => `progress.${phase}`;

/** The second line under a phase shown for 8 seconds or more. */
export function phaseSecondLineKey(phase: Phase, shownForMs: number): string | undefined {
  return shownForMs >= secondLineMs ? `progress.${phase}Long` : undefined;
}

// Which phase shows, given the phases that arrived in order. A later phase waits until the
// shown one has stayed 700 ms; "thinking" clears the queue and shows at once.
export class PhaseDisplay {
  shown: Phase | undefined;
  caption: string | undefined;
  shownAt = 0;
  private queue: { phase: Phase; caption?: string }[] = [];

  constructor(private readonly now: () => number) {}

  receive(phase: Phase, caption?: string): void {
    if (phase === 'thinking') {
      this.queue = [];
      this.show(phase, caption);
      return;
    }
    const last = this.queue.at(-1)?.phase ?? this.shown;
    if (last !== undefined && phaseOrder[phase] < phaseOrder[last]) return;
    if (last === phase && this.queue.length === 0) {
      this.caption = caption ?? this.caption;
      return;
    }
    this.queue.push({ phase, caption });
    this.tick();
  }

  /** Moves to the next queued phase once the shown one has stayed its 700 ms. */
  tick(): void {
    if (this.queue.length === 0) return;
    if (this.shown !== undefined && this.now() - this.shownAt < leastPhaseMs) return;
    const next = this.queue.shift()!;
    this.show(next.phase, next.caption);
  }

  /** When the next queued phase is due, in ms from now; nothing while none waits. */
  dueIn(): number | undefined {
    if (this.queue.length === 0) return undefined;
    return Math.max(0, leastPhaseMs - (this.now() - this.shownAt));
  }

  clear(): void {
    this.queue = [];
    this.shown = undefined;
    this.caption = undefined;
  }

  private show(phase: Phase, caption?: string): void {
    this.shown = phase;
    this.caption = caption;
    this.shownAt = this.now();
  }
}

export type PictureKind = 'make' | 'edit' | 'combine';

export function pictureKind(photoCount: number): PictureKind {
  return photoCount >= 2 ? 'combine' : photoCount === 1 ? 'edit' : 'make';
}

/** The line of the picture wait after so long. */
export function pictureWaitLineKey(kind: PictureKind, elapsedMs: number): string {
  if (elapsedMs < 20_000) return `picture.wait.${kind}`;
  if (elapsedMs < 90_000) return `picture.wait.${kind}Long`;
  if (elapsedMs < 240_000) return 'picture.wait.checking';
  return 'picture.wait.slow';
}

/** The elapsed time as "m:ss", from 20 seconds on. */
export function pictureClock(elapsedMs: number): string | undefined {
  if (elapsedMs < 20_000) return undefined;
  const seconds = Math.floor(elapsedMs / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** The full minutes waited, which are announced as each one passes. */
export const pictureMinutes = (elapsedMs: number): number => Math.floor(elapsedMs / 60_000);
