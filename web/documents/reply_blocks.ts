// The reply text as the block model of the reply renderer, and the small readings of it that
// the PDF and Word writers share. Pure.
import { inlineText, parseReply, type Block, type Inline } from '../chat/render/index';

// `mono`: code, drawn in a fixed-width font; `href`: the address a link opens.
export type StyledRun = { text: string; bold: boolean; italic: boolean; mono?: boolean; href?: string };

export const EMPTY_REPLY = 'Empty reply.';

export function replyBlocks(text: string): Block[] {
  const normalised = text.replace(/\r\n/g, '\n').trim() || EMPTY_REPLY;
  return parseReply([{ kind: 'text', text: normalised }]);
}

// A bare address is shown on screen by its host; on paper the address itself is what counts.
const shownText = (inline: Inline) =>
  inline.kind === 'pill' ? inline.span.text : inline.kind === 'link' && inline.hostLabel ? inline.href : inline.text;

/** An address an exported file may open: the web or mail, nothing that runs or reads files. */
export const openableLink = (href: string) => /^(https?:\/\/|mailto:)/i.test(href);

export function styledRuns(inlines: readonly Inline[], forceBold = false): StyledRun[] {
  return inlines.map((inline) => {
    const run: StyledRun = { text: shownText(inline), bold: forceBold, italic: false };
    if (inline.kind === 'link' && openableLink(inline.href)) run.href = inline.href;
    if (inline.kind !== 'text') return run;
    run.bold = forceBold || Boolean(inline.bold);
    run.italic = Boolean(inline.italic);
    if (inline.code) run.mono = true;
    return run;
  });
}

/** The plain text of inlines as an export shows it. */
export const plainText = (inlines: readonly Inline[]) => inlines.map(shownText).join('');

/** A paragraph of 1 to 72 characters whose every non-empty run is bold. */
export function isHeadingLike(block: Block): boolean {
  if (block.kind !== 'p') return false;
  const plain = inlineText(block.inlines).replace(/\s+/g, ' ').trim();
  if (plain.length < 1 || plain.length > 72) return false;
  const filled = block.inlines.filter((i) => (i.kind === 'pill' ? i.span.text : i.text).trim() !== '');
  return filled.length > 0 && filled.every((i) => i.kind === 'text' && i.bold);
}

/** A code block's lines, as written: tabs become four spaces, nothing else changes. */
export function codeLines(block: Extract<Block, { kind: 'code' }>): string[] {
  return plainText(block.inlines).replace(/\t/g, '    ').split('\n');
}
