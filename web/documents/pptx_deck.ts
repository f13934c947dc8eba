// A reply's Markdown as a slide deck: the title, sections from the headings, at most six
// bullets a slide, small tables as table slides, code on slides of its own, long bullets
// shortened with the whole text in the notes. Pure; the package is written by ./pptx_writer.
import { cutAtCodePoint } from '../lib/code_points';
import { openableLink } from './reply_blocks';

/** A link of a bullet: its text as the bullet shows it, and the address it opens. */
export type DeckLink = { text: string; href: string };
export type DeckBullet = { text: string; level: 0 | 1; bold: boolean; links?: DeckLink[] };
export type DeckSlide =
  | { kind: 'title'; title: string; subtitle: string }
  | { kind: 'bullets'; title: string; bullets: DeckBullet[]; notes: string[] }
  | { kind: 'table'; title: string; rows: string[][]; notes: string[] }
  | { kind: 'code'; title: string; lines: string[]; notes: string[] };
export type Deck = { title: string; slides: DeckSlide[] };

type MdBlock =
  | { kind: 'heading'; level: number; text: string }
  | { kind: 'para'; text: string; links: DeckLink[] }
  | { kind: 'bullet'; level: 0 | 1; text: string; links: DeckLink[] }
  | { kind: 'code'; text: string }
  | { kind: 'table'; rows: string[][] };

export const BULLETS_PER_SLIDE = 6;
export const TABLE_ROWS_PER_SLIDE = 8;
export const TABLE_MAX_COLUMNS = 6;
export const BULLET_MAX = 120;
export const CODE_LINES_PER_SLIDE = 14;

function inlineClean(text: string): string {
  return text
    .replace(/!\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/`([^`]*)`/g, '$1')
    .replace(/__([^_]+)__/g, '**$1**')
    .replace(/(?<!\*)\*(?!\*)([^*\n]+?)(?<!\*)\*(?!\*)/g, '$1')
    .replace(/\s+/g, ' ')
    .trim();
}
const plainClean = (text: string) => inlineClean(text).replace(/\*\*/g, '');

// The links a line's text shows, with the addresses they open.
function linksOf(text: string): DeckLink[] {
  const links: DeckLink[] = [];
  for (const [, label, href] of text.matchAll(/(?<!!)\[([^\]]*)\]\(([^)\s]+)\)/g)) {
    const shown = plainClean(label);
    if (shown && openableLink(href)) links.push({ text: shown, href });
  }
  return links;
}

const fence = /^\s*(```|~~~)/;
const rule = /^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/;
const heading = /^(#{1,6})\s+(.*)$/;
const bullet = /^(\s*)(?:[-*+•]|\d{1,3}[.)])\s+(.*)$/;
const tableLine = (line: string) => /^\s*\|.*\|\s*$/.test(line);
const separatorRow = /^\s*\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?\s*$/;

// A paragraph that is all bold and short reads as a heading, as the PDF and Word writers draw it;
// it ranks below every "#" heading, so it opens sections only in a reply without them.
const HEADING_LIKE_LEVEL = 7;
function headingLike(text: string): string | null {
  const bold = /^\*\*([^*]+)\*\*$/.exec(text)?.[1].trim();
  return bold && bold.length <= 72 ? bold : null;
}

export function markdownBlocks(text: string): MdBlock[] {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  const blocks: MdBlock[] = [];
  let para: string[] = [];
  const endPara = () => {
    const raw = para.join(' ');
    const text = inlineClean(raw);
    const title = headingLike(text);
    if (title) blocks.push({ kind: 'heading', level: HEADING_LIKE_LEVEL, text: title });
    else if (para.length) blocks.push({ kind: 'para', text, links: linksOf(raw) });
    para = [];
  };
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i].replace(/^\s*>\s?/, '');
    if (fence.test(line)) {
      endPara();
      const code: string[] = [];
      for (i += 1; i < lines.length && !fence.test(lines[i]); i += 1) code.push(lines[i]);
      if (code.join('').trim()) blocks.push({ kind: 'code', text: code.join('\n') });
      continue;
    }
    if (line.trim() === '' || rule.test(line)) {
      endPara();
      continue;
    }
    const h = heading.exec(line.trim());
    if (h) {
      endPara();
      blocks.push({ kind: 'heading', level: h[1].length, text: plainClean(h[2]) });
      continue;
    }
    if (tableLine(line)) {
      endPara();
      const rows: string[][] = [];
      for (; i < lines.length && tableLine(lines[i]); i += 1) {
        if (separatorRow.test(lines[i])) continue;
        rows.push(lines[i].trim().slice(1, -1).split('|').map(plainClean));
      }
      i -= 1;
      blocks.push({ kind: 'table', rows });
      continue;
    }
    const b = bullet.exec(line);
    if (b) {
      endPara();
      blocks.push({ kind: 'bullet', level: b[1].length >= 2 ? 1 : 0, text: inlineClean(b[2]), links: linksOf(b[2]) });
      continue;
    }
    para.push(line.trim());
  }
  endPara();
  return blocks.filter((b) => b.kind !== 'para' || b.text !== '');
}

/** Cut at the last white space before the limit, with "…". */
export function cutTitle(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const head = cutAtCodePoint(text, limit - 1);
  const space = head.search(/\s\S*$/);
  return `${(space > 0 ? head.slice(0, space) : head).trimEnd()}\u2026`;
}

/** The bullet as the slide shows it: its first sentence, or a cut with "…". */
export function shortenBullet(text: string): string {
  if (text.length <= BULLET_MAX) return text;
  const sentence = /^(.{20,}?[.!?])\s/s.exec(text)?.[1];
  if (sentence && sentence.length <= BULLET_MAX) return sentence;
  const head = cutAtCodePoint(text, BULLET_MAX);
  const space = head.search(/\s\S*$/);
  return `${(space > 0 ? head.slice(0, space) : head).trimEnd()}\u2026`;
}

class SlideMaker {
  readonly slides: DeckSlide[] = [];
  private bullets: DeckBullet[] = [];
  private notes: string[] = [];

  constructor(private readonly title: string) {}

  bullet(text: string, level: 0 | 1, bold: boolean, links: readonly DeckLink[] = []) {
    if (this.bullets.length === BULLETS_PER_SLIDE) this.close();
    const shown = shortenBullet(text);
    if (shown !== text) this.notes.push(text.replace(/\*\*/g, ''));
    const kept = links.filter((link) => shown.includes(link.text));
    this.bullets.push(kept.length ? { text: shown, level, bold, links: kept } : { text: shown, level, bold });
  }

  note(text: string) {
    this.notes.push(text);
  }

  table(rows: string[][]) {
    this.close();
    const [header, ...data] = rows;
    for (let at = 0; at < data.length; at += TABLE_ROWS_PER_SLIDE) {
      this.slides.push({
        kind: 'table',
        title: this.title,
        rows: [header, ...data.slice(at, at + TABLE_ROWS_PER_SLIDE)],
        notes: [],
      });
    }
  }

  // Code stands on slides of its own, line by line as written.
  code(text: string) {
    this.close();
    const lines = text.replace(/\t/g, '    ').split('\n');
    for (let at = 0; at < lines.length; at += CODE_LINES_PER_SLIDE)
      this.slides.push({
        kind: 'code',
        title: this.title,
        lines: lines.slice(at, at + CODE_LINES_PER_SLIDE),
        notes: [],
      });
  }

  close(previous?: DeckSlide) {
    if (this.bullets.length === 0 && this.notes.length > 0) {
      const last = this.slides[this.slides.length - 1] ?? previous;
      if (last && last.kind !== 'title') last.notes.push(...this.notes);
      else this.slides.push({ kind: 'bullets', title: this.title, bullets: [], notes: this.notes });
    } else if (this.bullets.length > 0) {
      this.slides.push({ kind: 'bullets', title: this.title, bullets: this.bullets, notes: this.notes });
    }
    this.bullets = [];
    this.notes = [];
  }
}

function sectionSlides(
  title: string,
  blocks: readonly MdBlock[],
  previous: DeckSlide | undefined,
  always: boolean,
): DeckSlide[] {
  const maker = new SlideMaker(cutTitle(title, 80));
  for (const block of blocks) {
    if (block.kind === 'bullet') maker.bullet(block.text, block.level, false, block.links);
    else if (block.kind === 'para') maker.bullet(block.text, 0, false, block.links);
    else if (block.kind === 'heading') maker.bullet(block.text, 0, true);
    else if (block.kind === 'code') maker.code(block.text);
    else {
      const columns = Math.max(0, ...block.rows.map((r) => r.length));
      if (columns <= TABLE_MAX_COLUMNS && block.rows.length >= 2) maker.table(block.rows);
      else {
        const [header, ...data] = block.rows.length > 1 ? block.rows : [[], ...block.rows];
        for (const row of data)
          maker.bullet(row.map((cell, c) => (header[c] ? `${header[c]}: ${cell}` : cell)).join(', '), 0, false);
      }
    }
  }
  maker.close(previous);
  if (maker.slides.length === 0 && always)
    return [{ kind: 'bullets', title: cutTitle(title, 80), bullets: [], notes: [] }];
  return maker.slides;
}

export function buildDeck(text: string, given?: string): Deck {
  const blocks = markdownBlocks(text);
  const headings = blocks.filter((b): b is Extract<MdBlock, { kind: 'heading' }> => b.kind === 'heading');
  let title = 'Orvane';
  const first = blocks[0];
  if (first?.kind === 'heading') {
    const next = headings[1];
    if (first.level === 1 || headings.length === 1 || (next && next.level > first.level)) {
      title = first.text;
      blocks.shift();
    } else title = first.text;
  } else if (headings.length > 0) title = headings[0].text;
  else if (given) title = given;

  const rest = blocks.filter((b): b is Extract<MdBlock, { kind: 'heading' }> => b.kind === 'heading');
  const level = rest.length ? Math.min(...rest.map((h) => h.level)) : 0;
  const sectionStart = blocks.findIndex((b) => b.kind === 'heading' && b.level === level);
  const lead = sectionStart < 0 ? blocks : blocks.slice(0, sectionStart);
  let subtitle = '';
  if (sectionStart >= 0 && lead[0]?.kind === 'para' && lead[0].text.length <= 160 && !lead[0].text.includes('**')) {
    subtitle = lead[0].text;
    lead.shift();
  }
  const slides: DeckSlide[] = [{ kind: 'title', title: cutTitle(title, 160), subtitle: cutTitle(subtitle, 160) }];
  slides.push(...sectionSlides(title, lead, slides[0], false));
  if (sectionStart >= 0) {
    let current: { title: string; blocks: MdBlock[] } | null = null;
    const flush = () => {
      if (current) slides.push(...sectionSlides(current.title, current.blocks, slides[slides.length - 1], true));
    };
    for (const block of blocks.slice(sectionStart)) {
      if (block.kind === 'heading' && block.level === level) {
        flush();
        current = { title: block.text, blocks: [] };
      } else current?.blocks.push(block);
    }
    flush();
  }
  return { title, slides };
}
