// Progress phases while a reply is on its way, and the picture wait.

export type Phase = 'thinking' | 'searching' | 'forming';
export const phaseOrder: Record<Phase, number> = { thinking: 0, searching: 1, forming: 2 };
export const phaseLabels: Record<Phase, string> = {
  thinking: 'Thinking',
  searching: 'Researching',
  forming: 'Forming response',
};
export const phaseSecondLines: Record<Phase, string> = {
  thinking: 'Still thinking.',
  searching: 'Still searching.',
  forming: 'Writing it up.',
};
export const leastPhaseMs = 700;
export const secondLineMs = 8000;
export const waitingBubbleMs = 250;

// Which phase shows, given the queue of phases that arrived; pure so the screen's timer drives it.
export class PhaseDisplay {
  shown: Phase | undefined;
  caption: string | undefined;
  private shownAt = 0;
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

  // Called by the screen's timer; moves to the next queued phase once the shown one has stayed 700 ms.
  tick(): void {
    if (this.queue.length === 0) return;
    if (this.shown !== undefined && this.now() - this.shownAt < leastPhaseMs) return;
    const next = this.queue.shift()!;
    this.show(next.phase, next.caption);
  }

  secondLine(): string | undefined {
    return this.shown !== undefined && this.now() - this.shownAt >= secondLineMs
      ? phaseSecondLines[this.shown]
      : undefined;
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

export function pictureWaitLine(kind: PictureKind, elapsedMs: number): string {
  if (elapsedMs < 20_000)
    return { make: 'Making your picture…', edit: 'Editing your photo…', combine: 'Putting your two photos together…' }[
      kind
    ];
  if (elapsedMs < 90_000) {
    return {
      make: 'Still working. A new picture can take a minute or two.',
      edit: 'Still working. An edit can take a minute or two.',
      combine: 'Still working. Combining two photos takes a couple of minutes.',
    }[kind];
  }
  if (elapsedMs < 240_000) return 'Still working. Orvane checks every picture before it shows you.';
  return 'This one is taking longer than usual. You can keep waiting or cancel.';
}

export function pictureClock(elapsedMs: number): string | undefined {
  if (elapsedMs < 20_000) return undefined;
  const seconds = Math.floor(elapsedMs / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export function pictureMinuteAnnouncement(minutes: number): string {
  return `Still working on your picture. ${minutes} ${minutes === 1 ? 'minute' : 'minutes'} so far.`;
}
