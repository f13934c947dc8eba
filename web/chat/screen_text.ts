// The text the screen shows of a reply still streaming: the reply formatted by its writing hint
// and cleaned as it goes on the wire. Worked out again for every frame, so a long reply cost its
// whole length each time; `ScreenText` keeps the cleaned finished lines and cleans only the lines
// that came since. Only a reply that holds none of the marks that act across lines (reasoning,
// attachment echoes, document markers, follow-up blocks, photo lines) and that has no writing
// hint of the client's takes this road: there the cleaning drops the prompt's instruction lines
// and trims the edges, line by line. Any other reply is cleaned whole, as before.
import type { WritingHint } from './chat_types';
import { cleanReplyForWire, isPromptInstruction } from './reply_text';
import { formatByWritingHint } from './writing';

// The screen's text of `reply` so far, cleaned whole.
function streamedScreenText(reply: string, hint: WritingHint | undefined): string {
  return cleanReplyForWire(formatByWritingHint(reply, hint, false));
}

// Marks whose cleaning reaches past their own line; a reply holding one is cleaned whole.
const acrossLines = ['<think>', 'Attached file:', 'Attached image:', '[document-', '::fork', '::ask', '[Photo]('];
const longestMark = Math.max(...acrossLines.map((mark) => mark.length));

export class ScreenText {
  // The reply read so far, and how far it was searched for the marks.
  private raw = '';
  private searched = 0;
  private whole = false;
  // Where the reply's unread line begins, and its finished lines that stay, each with its break.
  private lineStart = 0;
  private kept = '';

  /** The screen's text of the reply so far; `reply` grows from the one before. */
  of(reply: string, hint: WritingHint | undefined): string {
    if (!reply.startsWith(this.raw)) this.restart();
    this.raw = reply;
    this.search();
    if (this.whole || hint?.client === true) return streamedScreenText(reply, hint);
    for (let end = reply.indexOf('\n', this.lineStart); end >= 0; end = reply.indexOf('\n', this.lineStart)) {
      const line = reply.slice(this.lineStart, end);
      if (!isPromptInstruction(line)) this.kept += `${line}\n`;
      this.lineStart = end + 1;
    }
    const open = reply.slice(this.lineStart);
    return (isPromptInstruction(open) ? this.kept : this.kept + open).trim();
  }

  private search(): void {
    if (this.whole) return;
    const from = Math.max(0, this.searched - longestMark + 1);
    const fresh = this.raw.slice(from);
    this.whole = acrossLines.some((mark) => fresh.includes(mark));
    this.searched = this.raw.length;
  }

  private restart(): void {
    this.raw = '';
    this.searched = 0;
    this.whole = false;
    this.lineStart = 0;
    this.kept = '';
  }
}
