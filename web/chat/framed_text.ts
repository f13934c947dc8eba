// A streamed reply's text on its way to the screen. Pieces come far more often than frames (a
// fast service sends a couple of characters a millisecond), and working out the whole text so
// far, or drawing the chat screen again, for every piece cost time that grew with the reply's
// length times its pieces. So the text is handed over lazily, and only the streaming answer
// takes it, in its own frame: the screen itself is drawn when the reply begins and ends.

export class StreamedText {
  private waiting: (() => string) | undefined;
  private listener: (() => void) | undefined;
  private ended = false;

  /** Keeps the text so far as the next to take and tells the listener a newer one waits. */
  push(text: () => string): void {
    if (this.ended) return;
    this.waiting = text;
    this.listener?.();
  }

  /** The text so far when a newer one came since the last take, worked out now. */
  take(): string | undefined {
    const text = this.waiting;
    this.waiting = undefined;
    return text?.();
  }

  /** One listener, the streaming answer; told at once when a text already waits. */
  listen(listener: () => void): () => void {
    this.listener = listener;
    if (this.waiting) listener();
    return () => {
      if (this.listener === listener) this.listener = undefined;
    };
  }

  /** Forgets the waiting text and takes no more: the reply ended, or another took its place. */
  end(): void {
    this.ended = true;
    this.waiting = this.listener = undefined;
  }
}
