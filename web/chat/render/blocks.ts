// The block model of an answer: what the renderer draws and the export writers read. Every
// link's href has passed `linkTarget` (or is "#", an unfinished link); every image's href has
// passed `imageSource`.
import type { DisplayRun } from '../display_runs';

export type PiiRun = Extract<DisplayRun, { kind: 'pii' }>;

export type TextInline = { kind: 'text'; text: string; bold?: true; italic?: true; code?: true; cipher?: true };
export type LinkInline = { kind: 'link'; text: string; href: string; hostLabel?: true };
export type PillInline = { kind: 'pill'; span: PiiRun };
export type Inline = TextInline | LinkInline | PillInline;

export type Block =
  | { kind: 'p'; quote?: true; inlines: Inline[] }
  | { kind: 'h'; level: 1 | 2 | 3; inlines: Inline[] }
  // `depth`: how far a nested item sits inside the outermost list (absent for 0).
  | { kind: 'li'; ordered?: true; index?: number; depth?: number; inlines: Inline[] }
  | { kind: 'code'; inlines: Inline[] }
  | { kind: 'table'; headers: Inline[][]; rows: Inline[][][] }
  | { kind: 'image'; href: string; alt: 'Photo' };

export type TextBlock = Extract<Block, { inlines: Inline[] }>;

/** The target of a link that has not finished streaming: drawn as link-styled text. */
export const pendingTarget = '#';

export function inlineText(inlines: readonly Inline[]): string {
  let out = '';
  for (const inline of inlines) out += inline.kind === 'pill' ? inline.span.text : inline.text;
  return out;
}

export function blockText(block: Block): string {
  switch (block.kind) {
    case 'table':
      return [block.headers, ...block.rows].map((row) => row.map(inlineText).join(' | ')).join('\n');
    case 'image':
      return block.alt;
    default:
      return inlineText(block.inlines);
  }
}
