// The open tail of a streaming answer, drawn in place: the same elements, attributes and text
// the reply's React view draws for these blocks (RichReply.tsx `BlockView`, ReplyParts.tsx
// `Inlines`), kept from frame to frame. A block that came back as the same object is left alone;
// one that grew keeps its element and the runs it shares with before, and the text of its last
// run changes in place, so a selection or a screen reader's place in it survives, as under React.
// Only blocks `drawsInPlace` accepts come here.
import { directTarget, isAccuracyFooter, linkTarget, pendingTarget, type Block, type Inline } from './render/index';
import { nestingMargin, sameInline, type RichReplyTexts } from './ReplyParts';

type Texts = Pick<RichReplyTexts, 'pillType'>;

// One inline run as drawn: its outer node and, for plain text, the text node inside it.
type DrawnInline = { inline: Inline; node: Node; text?: Text };

type DrawnBlock = {
  block: Block;
  element: HTMLElement;
  // Whether the element is drawn as the accuracy footer (worked out once, not on every frame).
  footer?: boolean;
  // Where the runs go, and the runs drawn there (text-bearing blocks only).
  runsIn?: HTMLElement;
  runs?: DrawnInline[];
  table?: DrawnTable;
};

function element(tag: string, className?: string): HTMLElement {
  const made = document.createElement(tag);
  if (className) made.className = className;
  return made;
}

function sameTextStyle(a: Inline, b: Inline): boolean {
  return (
    a.kind === 'text' &&
    b.kind === 'text' &&
    a.bold === b.bold &&
    a.italic === b.italic &&
    a.code === b.code &&
    a.cipher === b.cipher
  );
}

function drawInline(inline: Inline, texts: Texts): DrawnInline {
  switch (inline.kind) {
    case 'text': {
      const text = document.createTextNode(inline.text);
      let node: Node = text;
      const wrap = (tag: string, className?: string) => {
        const outer = element(tag, className);
        outer.append(node);
        node = outer;
      };
      if (inline.code) wrap('code');
      if (inline.italic) wrap('em');
      if (inline.bold) wrap('strong');
      if (inline.cipher) wrap('span', 'rich-cipher');
      return { inline, node, text };
    }
    case 'link': {
      const label = document.createTextNode(inline.text);
      if (inline.href === pendingTarget) {
        const pending = element('span', 'rich-link pending');
        pending.append(label);
        return { inline, node: pending };
      }
      const target = linkTarget(inline.href);
      if (!target) return { inline, node: label };
      if (target === directTarget) {
        const plain = element('span', 'rich-link');
        plain.append(label);
        return { inline, node: plain };
      }
      const anchor = element('a', 'rich-link');
      anchor.setAttribute('href', target);
      anchor.setAttribute('target', '_blank');
      anchor.setAttribute('rel', 'noopener noreferrer');
      anchor.setAttribute('referrerpolicy', 'no-referrer');
      anchor.append(label);
      return { inline, node: anchor };
    }
    case 'pill': {
      const pill = element('span', inline.span.restored ? 'pii-pill restored' : 'pii-pill');
      pill.setAttribute('title', texts.pillType(inline.span.type));
      pill.append(inline.span.text);
      return { inline, node: pill };
    }
  }
}

function drawInlines(into: HTMLElement, inlines: readonly Inline[], texts: Texts): DrawnInline[] {
  const runs = inlines.map((inline) => drawInline(inline, texts));
  into.append(...runs.map((run) => run.node));
  return runs;
}

// The runs of `into` brought to `inlines`: those that draw the same stay, a plain run whose text
// changed keeps its node, and the rest are drawn anew in their place.
function updateInlines(into: HTMLElement, drawn: DrawnInline[], inlines: readonly Inline[], texts: Texts): void {
  for (let k = 0; k < inlines.length; k++) {
    const inline = inlines[k];
    const before = drawn[k];
    if (before && sameInline(before.inline, inline)) {
      before.inline = inline;
      continue;
    }
    if (before?.text && inline.kind === 'text' && sameTextStyle(before.inline, inline)) {
      before.text.data = inline.text;
      before.inline = inline;
      continue;
    }
    const run = drawInline(inline, texts);
    if (before) into.replaceChild(run.node, before.node);
    else into.append(run.node);
    drawn[k] = run;
  }
  for (const extra of drawn.splice(inlines.length)) extra.node.parentNode?.removeChild(extra.node);
}

function nest(into: HTMLElement, depth: number | undefined): void {
  if (!depth) return;
  into.setAttribute('data-depth', String(depth));
  into.style.marginInlineStart = nestingMargin(depth);
}

// The block's own element and where its runs go, as `BlockView` draws it.
function blockFrame(block: Exclude<Block, { kind: 'table' | 'image' }>): { element: HTMLElement; runsIn: HTMLElement } {
  switch (block.kind) {
    case 'p': {
      const made = block.quote
        ? element('blockquote', 'rich-p rich-quote')
        : element('p', isAccuracyFooter(block) ? 'rich-p rich-footnote' : 'rich-p');
      return { element: made, runsIn: made };
    }
    case 'h': {
      const made = element('p', `rich-h rich-h${block.level}`);
      made.setAttribute('role', 'heading');
      made.setAttribute('aria-level', String(block.level));
      return { element: made, runsIn: made };
    }
    case 'li': {
      if (!block.ordered) {
        const made = element('p', 'rich-li');
        nest(made, block.depth);
        return { element: made, runsIn: made };
      }
      const made = element('p', 'rich-ol');
      if (block.index !== undefined) made.setAttribute('data-index', String(block.index));
      nest(made, block.depth);
      const number = element('span', 'rich-num');
      number.append(`${block.index}.`);
      made.append(number, ' ');
      return { element: made, runsIn: made };
    }
    case 'code': {
      const made = element('pre', 'rich-code');
      made.tabIndex = 0;
      const code = element('code');
      made.append(code);
      return { element: made, runsIn: code };
    }
  }
}

// A table cell or row as drawn, kept so that a table growing row by row changes in place.
type DrawnCell = { element: HTMLElement; runs: DrawnInline[] };
type DrawnRow = { element: HTMLElement; cells: DrawnCell[] };
type DrawnTable = { head: DrawnRow; body: HTMLElement; rows: DrawnRow[] };

function drawRow(cells: readonly Inline[][], tag: 'th' | 'td', texts: Texts): DrawnRow {
  const row = element('tr');
  const drawn = cells.map((cell) => {
    const made = element(tag);
    const runs = drawInlines(made, cell, texts);
    row.append(made);
    return { element: made, runs };
  });
  return { element: row, cells: drawn };
}

// A row with as many cells as before keeps its cells; any other is drawn anew.
function updateRow(drawn: DrawnRow, cells: readonly Inline[][], texts: Texts): boolean {
  if (drawn.cells.length !== cells.length) return false;
  drawn.cells.forEach((cell, k) => updateInlines(cell.element, cell.runs, cells[k], texts));
  return true;
}

function drawTable(
  block: Extract<Block, { kind: 'table' }>,
  texts: Texts,
): { element: HTMLElement; table: DrawnTable } {
  const frame = element('div', 'rich-table-frame');
  frame.tabIndex = 0;
  const table = element('table', 'rich-table');
  const head = element('thead');
  const headRow = drawRow(block.headers, 'th', texts);
  head.append(headRow.element);
  const body = element('tbody');
  const rows = block.rows.map((row) => drawRow(row, 'td', texts));
  body.append(...rows.map((row) => row.element));
  table.append(head, body);
  frame.append(table);
  return { element: frame, table: { head: headRow, body, rows } };
}

function updateTable(drawn: DrawnTable, block: Extract<Block, { kind: 'table' }>, texts: Texts): boolean {
  if (!updateRow(drawn.head, block.headers, texts)) return false;
  block.rows.forEach((cells, r) => {
    const before = drawn.rows[r];
    if (before && updateRow(before, cells, texts)) return;
    const row = drawRow(cells, 'td', texts);
    if (before) drawn.body.replaceChild(row.element, before.element);
    else drawn.body.append(row.element);
    drawn.rows[r] = row;
  });
  for (const extra of drawn.rows.splice(block.rows.length)) extra.element.remove();
  return true;
}

function drawBlock(block: Block, texts: Texts): DrawnBlock {
  if (block.kind === 'table') return { block, ...drawTable(block, texts) };
  if (block.kind === 'image') throw new Error('a photo block is drawn by React');
  const frame = blockFrame(block);
  const footer = block.kind === 'p' && !block.quote ? isAccuracyFooter(block) : undefined;
  return { block, ...frame, footer, runs: drawInlines(frame.runsIn, block.inlines, texts) };
}

// Whether `next` keeps the element `drawn` has: the same kind with the same attributes.
function sameFrame(drawn: DrawnBlock, next: Block): boolean {
  const before = drawn.block;
  if (before.kind !== next.kind || before.kind === 'table' || before.kind === 'image') return false;
  switch (next.kind) {
    case 'p':
      if (!!(before as typeof next).quote !== !!next.quote) return false;
      return next.quote || drawn.footer === isAccuracyFooter(next);
    case 'h':
      return (before as typeof next).level === next.level;
    case 'li': {
      const item = before as typeof next;
      return item.ordered === next.ordered && item.index === next.index && item.depth === next.depth;
    }
    default:
      return true;
  }
}

export class OpenBlocks {
  private drawn: DrawnBlock[] = [];
  private parent: HTMLElement | null = null;
  // Where the first drawn block stands among the answer's blocks.
  private first = 0;

  constructor(private texts: Texts) {}

  /**
   * Draws `blocks`, the answer's blocks from `first` on, as the last children of `parent`, after
   * what React drew there. Blocks before `first` that were drawn here are React's now. `kept`
   * says how many of the first blocks are the ones of the last draw at the same `first`, so a
   * frame looks only at the blocks that changed.
   */
  draw(parent: HTMLElement, blocks: readonly Block[], first: number, kept = 0): void {
    const moved = first !== this.first;
    if (parent !== this.parent || first < this.first) this.forget();
    this.parent = parent;
    for (const handed of this.drawn.splice(0, first - this.first)) handed.element.remove();
    this.first = first;
    const from = moved ? 0 : Math.min(kept, this.drawn.length, blocks.length);
    for (let k = from; k < blocks.length; k++) {
      const block = blocks[k];
      const before = this.drawn[k];
      if (before?.block === block) continue;
      if (before?.runs && before.runsIn && sameFrame(before, block) && 'inlines' in block) {
        updateInlines(before.runsIn, before.runs, block.inlines, this.texts);
        before.block = block;
        continue;
      }
      if (before?.table && block.kind === 'table' && updateTable(before.table, block, this.texts)) {
        before.block = block;
        continue;
      }
      const made = drawBlock(block, this.texts);
      if (before) parent.replaceChild(made.element, before.element);
      else parent.append(made.element);
      this.drawn[k] = made;
    }
    for (const extra of this.drawn.splice(blocks.length)) extra.element.remove();
  }

  /** Takes the drawn blocks out, so that React can add its own after what it drew before. */
  detach(): void {
    for (const { element: drawn } of this.drawn) drawn.remove();
  }

  /** Puts the drawn blocks back at the end, as they were. */
  attach(): void {
    this.parent?.append(...this.drawn.map((drawn) => drawn.element));
  }

  /** The texts changed (a new language): every block is drawn anew at the next draw. */
  retitle(texts: Texts): void {
    this.texts = texts;
    this.forget();
  }

  private forget(): void {
    this.detach();
    this.drawn = [];
    this.first = 0;
  }
}
