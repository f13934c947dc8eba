// The reply text as the block model of the reply renderer, and the small readings of it that
// the PDF and Word writers share. Pure.
import { inlineText, parseReply, type Block, type Inline } from '../chat/render/index';

export type StyledRun = { text: string; bold: boolean; italic: boolean };

export const EMPTY_REPLY = 'Empty reply.';

export function replyBlocks(text: string): Block[] {
  const normalised = text.replace(/\r\n/g, '\n').trim() || EMPTY_REPLY;
  return parseReply([{ kind: 'text', text: normalised }]);
}

export function styledRuns(inlines: readonly Inline[], forceBold = false): StyledRun[] {
  return inlines.map((inline) => {
    if (inline.kind === 'text')
      return { text: inline.text, bold: forceBold || Boolean(inline.bold), italic: Boolean(inline.italic) };
    return { text: inline.kind === 'pill' ? inline.span.text : inline.text, bold: forceBold, italic: false };
  });
}

/** A paragraph of 1 to 72 characters whose every non-empty run is bold. */
export function isHeadingLike(block: Block): boolean {
  if (block.kind !== 'p') return false;
  const plain = inlineText(block.inlines).replace(/\s+/g, ' ').trim();
  if (plain.length < 1 || plain.length > 72) return false;
  const filled = block.inlines.filter((i) => (i.kind === 'pill' ? i.span.text : i.text).trim() !== '');
  return filled.length > 0 && filled.every((i) => i.kind === 'text' && i.bold);
}

export function rowText(cells: readonly Inline[][]): string {
  return cells.map(inlineText).join('   ');
}
