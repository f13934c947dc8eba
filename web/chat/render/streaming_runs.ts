// The display runs of an answer while it streams, worked out once per finished piece: finished
// lines (Direct Chat) or finished sentences (Kloak Chat) keep their run objects, and only the
// open tail is worked out again on each draw. The runs read as `displayRuns` would give them
// for the same text; `ReplyParser` relies on the kept objects to keep its blocks.
//
// Nothing here reads the whole text again once it is past: the text arrives as appended
// pieces and only the open tail is held as one string. (A long reply read whole on every draw
// costs a copy of it each time.)
import type { PlaceholderVault, ViewSettings } from '../../kloak/index';
import { directText, displayRuns, splitSentences, type DisplayRun } from '../display_runs';

export type StreamMode =
  | { kind: 'direct'; vault: PlaceholderVault }
  | { kind: 'kloak'; vault: PlaceholderVault; settings: ViewSettings; reveal: boolean };

const wordLike = /[A-Za-z\u00C0-\u00FF0-9]/;

// Finished text is kept in chunks of at least this many characters: every draw checks each
// kept run, so fewer and larger runs keep a long answer cheap, and the open rest worked out
// again stays short.
export const defaultChunkLength = 256;

/**
 * Runs of finished sentences, cut into chunks at safe sentence ends. An end is safe once the
 * text around it is known and no original could match across it, so that the runs of the
 * chunks side by side are the runs of the whole.
 */
class SentenceChunks {
  private sealed: DisplayRun[] = [];
  private unsealed = '';
  private ends: number[] = [];
  private unsealedRuns: DisplayRun[] | undefined;
  private readonly longest: number;
  private readonly originals: { needle: string; singleWord: boolean }[];

  constructor(
    private readonly runsOf: (text: string) => DisplayRun[],
    vault: PlaceholderVault,
    private readonly chunkLength: number,
  ) {
    this.originals = vault
      .all()
      .filter((m) => m.original.length >= 2)
      .map((m) => ({ needle: m.original.toLowerCase(), singleWord: !/\s/.test(m.original) }));
    this.longest = Math.max(2, ...this.originals.map((o) => o.needle.length));
  }

  add(sentence: string): void {
    this.unsealed += sentence;
    this.ends.push(this.unsealed.length);
    this.unsealedRuns = undefined;
    let cut = 0;
    while (this.ends.length && this.ends[0] + this.longest < this.unsealed.length) {
      const at = this.ends.shift()!;
      if (this.safeEnd(at)) cut = at;
    }
    if (cut < this.chunkLength || cut === 0) return;
    this.sealed.push(...this.runsOf(this.unsealed.slice(0, cut)));
    this.unsealed = this.unsealed.slice(cut);
    this.ends = this.ends.map((end) => end - cut);
  }

  /** The runs of every sentence added, with `open` read after them. */
  runs(open = ''): DisplayRun[] {
    if (!open) {
      this.unsealedRuns ??= this.unsealed ? this.runsOf(this.unsealed) : [];
      return this.sealed.concat(this.unsealedRuns);
    }
    return this.sealed.concat(this.runsOf(this.unsealed + open));
  }

  private safeEnd(at: number): boolean {
    const text = this.unsealed;
    const from = Math.max(0, at - this.longest);
    const window = text.slice(from, at + this.longest).toLowerCase();
    let wordEnd = at;
    while (wordEnd > 0 && /\s/.test(text[wordEnd - 1])) wordEnd--;
    for (const { needle, singleWord } of this.originals) {
      for (let k = window.indexOf(needle); k >= 0; k = window.indexOf(needle, k + 1)) {
        const start = from + k;
        if (start <= at && start + needle.length >= at) return false;
      }
      // A one-word original before the end looks past it for a capitalised word.
      if (singleWord && wordEnd < at && text.slice(wordEnd - needle.length, wordEnd).toLowerCase() === needle) {
        const before = text[wordEnd - needle.length - 1];
        if (before === undefined || !wordLike.test(before)) return false;
      }
    }
    return true;
  }
}

export class StreamingRuns {
  private known = '';
  private open = '';
  private lines: DisplayRun[] = [];
  private chunks: SentenceChunks | undefined;

  constructor(
    private readonly mode: StreamMode,
    private readonly chunkLength = defaultChunkLength,
  ) {
    this.reset();
  }

  /** Adds text shown after what was shown before. */
  append(added: string): void {
    if (!added) return;
    this.known += added;
    this.open += added;
    if (this.mode.kind === 'direct') {
      const lastBreak = this.open.length >= this.chunkLength ? this.open.lastIndexOf('\n') : -1;
      if (lastBreak < 0) return;
      this.lines.push({ kind: 'text', text: directText(this.open.slice(0, lastBreak + 1), this.mode.vault) });
      this.open = this.open.slice(lastBreak + 1);
      return;
    }
    const sentences = splitSentences(this.open);
    for (let k = 0; k < sentences.length - 1; k++) this.chunks!.add(sentences[k]);
    this.open = sentences.at(-1) ?? '';
  }

  /**
   * The runs of the text shown so far. While the answer streams in Kloak Chat with the reveal,
   * every finished sentence but the last is shown and the last is scrambled; `final` shows all.
   */
  runs(final: boolean): DisplayRun[] {
    const mode = this.mode;
    if (mode.kind === 'direct') {
      return this.open
        ? this.lines.concat({ kind: 'text', text: directText(this.open, mode.vault) })
        : this.lines.slice();
    }
    if (!mode.reveal || final) return this.chunks!.runs(this.open);
    const revealed = this.chunks!.runs();
    return this.open ? revealed.concat(displayRuns(this.open, mode.settings, mode.vault, 0)) : revealed;
  }

  /** For a caller that holds the whole text: appends what is new, or starts again when it is not. */
  update(text: string, final: boolean): DisplayRun[] {
    if (text.startsWith(this.known)) this.append(text.slice(this.known.length));
    else {
      this.reset();
      this.append(text);
    }
    return this.runs(final);
  }

  reset(): void {
    this.known = '';
    this.open = '';
    this.lines = [];
    const mode = this.mode;
    if (mode.kind === 'kloak') {
      const view: ViewSettings = mode.reveal
        ? { viewMode: 'restored', extraNonRehydratable: mode.settings.extraNonRehydratable }
        : mode.settings;
      this.chunks = new SentenceChunks((part) => displayRuns(part, view, mode.vault), mode.vault, this.chunkLength);
    }
  }
}
