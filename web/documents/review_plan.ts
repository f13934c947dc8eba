// Review planning: a long document's text cut into sections (from its headings) and chunks small
// enough for one model request, with pages and, for court papers, a head, a compressed middle
// and a tail. Pure: text in, records out.

import { cutAtCodePoint } from '../lib/code_points';

export type ChunkRole = 'head' | 'middle' | 'tail' | 'body';

export type ReviewSection = {
  id: string;
  title: string;
  startPage: number;
  endPage: number;
  text: string;
  estimatedTokens: number;
};

export type ReviewChunk = {
  id: string;
  sourceId: string;
  sectionIds: string[];
  title: string;
  startPage: number;
  endPage: number;
  text: string;
  estimatedTokens: number;
  continuesPrevious: boolean;
  role: ChunkRole;
};

export type ReviewPlan = {
  sourceId: string;
  pageCount: number;
  estimatedTokens: number;
  sections: ReviewSection[];
  chunks: ReviewChunk[];
};

export type PlanOptions = {
  countTokens?: (text: string) => number;
  maxChunkTokens?: number;
  overlapTokens?: number;
  court?: boolean;
};

type Block = { sectionId: string; title: string; page: number; text: string };
type Piece = { sectionId: string; title: string; page: number; text: string };
type Count = (text: string) => number;

export const OVERLAP_MARKER = '[Overlap from prior chunk]';
export const OMISSION_MARKER = '[…]';

// The estimate's letter counts: those of two texts add up to those of the two joined, so a
// chunk that grows piece by piece need not be counted again from its start.
type Tally = { ascii: number; other: number };

function tallyOf(text: string): Tally {
  let ascii = 0;
  let other = 0;
  for (const ch of text) {
    if (ch.codePointAt(0)! < 128) ascii += 1;
    else other += 1;
  }
  return { ascii, other };
}

const tokensOf = (tally: Tally): number =>
  tally.ascii + tally.other === 0 ? 0 : Math.max(1, Math.ceil(tally.ascii / 3) + 2 * tally.other);

export function estimateDocumentTokens(text: string): number {
  return tokensOf(tallyOf(text));
}

export function splitDocumentPages(text: string): string[] {
  const pages = text
    .split('\f')
    .map((p) => p.trim())
    .filter((p) => p.length > 0);
  return pages.length > 0 ? pages : [text.trim()];
}

const courtPhrases = new RegExp(
  [
    '\\b(?:plaintiff|defendant)[- ]appell(?:ant|ee)\\b',
    '\\bpetitioner[- ]appellant\\b',
    '\\bunited states (?:court of appeals|district court|bankruptcy court)\\b',
    '\\bbankruptcy court\\b',
    '\\bcircuit judges\\b',
    '\\bnot recommended for publication\\b',
    '\\bon appeal from\\b',
    '\\bmemorandum (?:opinion|of decision)\\b',
    '\\badversary proceeding\\b',
    '\\bin re:',
    '\\bpacer filed\\b',
  ].join('|'),
  'i',
);

export function looksLikeCourtOpinion(text: string): boolean {
  return courtPhrases.test(text);
}

// ---- sections and blocks

const lonePlaceholder = /^\[[A-Z][A-Z0-9_]*_\d+\]$/;
const pageNumber = /^(?:page\s+\d+|\d+|\d+\s+of\s+\d+)$/i;
const labelledHeading = /^(?:section|article|chapter|part|appendix|schedule|exhibit)\s+[A-Z0-9.-]+/i;
const numberedHeading = /^\d+(?:\.\d+){0,4}[.)]?\s+[A-Z]/;
const titleWord = /^[A-Z\u00C0-\u00DE][A-Za-z\u00C0-\u00FF'/-]*$/;

function isHeading(paragraph: string, followedOnPage: boolean): boolean {
  if (paragraph.length < 2 || paragraph.length > 120) return false;
  if (lonePlaceholder.test(paragraph) || pageNumber.test(paragraph)) return false;
  const endsSentence = /[.!?]$/.test(paragraph);
  if (labelledHeading.test(paragraph)) return true;
  if (numberedHeading.test(paragraph)) return true;
  const letters = paragraph.match(/[A-Za-z\u00C0-\u00FF]/g)?.length ?? 0;
  if (letters >= 3 && paragraph === paragraph.toUpperCase() && !endsSentence) return true;
  const words = paragraph.split(' ').filter(Boolean);
  if (words.length > 10 || !followedOnPage || endsSentence) return false;
  const capitalised = words.filter((w) => titleWord.test(w)).length;
  return capitalised >= Math.ceil(0.7 * words.length);
}

function pageParagraphs(page: string): string[] {
  const text = page.replace(/\r\n?/g, '\n');
  let parts = text
    .split(/\n\s*\n+/)
    .map((p) => p.trim())
    .filter(Boolean);
  if (parts.length === 1)
    parts = parts[0]
      .split('\n')
      .map((p) => p.trim())
      .filter(Boolean);
  return parts.map((p) => p.replace(/[ \t]+/g, ' ').trim()).filter(Boolean);
}

type Draft = { id: string; title: string; startPage: number; endPage: number; parts: string[] };

export function documentSections(text: string, count: Count = estimateDocumentTokens) {
  const pages = splitDocumentPages(text);
  const drafts: Draft[] = [{ id: 'section-1', title: 'Document opening', startPage: 1, endPage: 1, parts: [] }];
  const blocks: Block[] = [];
  pages.forEach((page, index) => {
    const d = index + 1;
    const paragraphs = pageParagraphs(page);
    paragraphs.forEach((paragraph, i) => {
      const current = drafts[drafts.length - 1];
      if (isHeading(paragraph, i < paragraphs.length - 1)) {
        if (drafts.length === 1 && current.parts.length === 0) {
          Object.assign(current, { title: paragraph, startPage: d, endPage: d });
        } else {
          drafts.push({ id: `section-${drafts.length + 1}`, title: paragraph, startPage: d, endPage: d, parts: [] });
        }
        return;
      }
      current.parts.push(paragraph);
      current.endPage = d;
      blocks.push({ sectionId: current.id, title: current.title, page: d, text: paragraph });
    });
  });
  let sections: ReviewSection[] = drafts
    .filter((s) => s.parts.length > 0)
    .map((s) => {
      const body = s.parts.join('\n\n');
      return {
        id: s.id,
        title: s.title,
        startPage: s.startPage,
        endPage: s.endPage,
        text: body,
        estimatedTokens: count(body),
      };
    });
  if (sections.length === 0) {
    const whole = text.trim();
    sections = [
      {
        id: 'section-1',
        title: 'Document',
        startPage: 1,
        endPage: pages.length,
        text: whole,
        estimatedTokens: count(whole),
      },
    ];
    blocks.length = 0;
    if (whole) blocks.push({ sectionId: 'section-1', title: 'Document', page: 1, text: whole });
  }
  return { sections, blocks, pageCount: pages.length };
}

// ---- cut helpers (binary search on the counter)

function prefixEnd(text: string, budget: number, count: Count): number {
  let lo = 0;
  let hi = text.length;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (count(text.slice(0, mid)) <= budget) lo = mid;
    else hi = mid - 1;
  }
  let end = lo;
  if (end < text.length) {
    const inside = text.slice(0, end);
    const at = Math.max(inside.lastIndexOf('\n'), inside.lastIndexOf(' '));
    if (at > 0.6 * end) end = at;
  }
  end = Math.max(1, end);
  // Never split a surrogate pair.
  if (end < text.length && /[\uDC00-\uDFFF]/.test(text[end]) && end > 1) end -= 1;
  return end;
}

function suffixStart(text: string, budget: number, count: Count): number {
  let lo = 0;
  let hi = text.length;
  while (lo < hi) {
    const mid = Math.floor((lo + hi) / 2);
    if (count(text.slice(mid)) <= budget) hi = mid;
    else lo = mid + 1;
  }
  let start = lo;
  if (start > 0 && start < text.length && /[\uDC00-\uDFFF]/.test(text[start])) start += 1;
  const suffix = text.slice(start);
  const window = Math.floor(0.4 * suffix.length);
  let at = suffix.indexOf('\n');
  if (at < 0 || at >= window) at = suffix.indexOf(' ');
  if (at >= 0 && at < window) start += at + 1;
  return start;
}

function overlapTail(text: string, budget: number, count: Count): string {
  if (budget <= 0) return '';
  let tail = text.slice(suffixStartPlain(text, budget, count));
  const space = tail.indexOf(' ');
  if (space >= 0) tail = tail.slice(space + 1);
  return tail.trim();
}

function suffixStartPlain(text: string, budget: number, count: Count): number {
  let lo = 0;
  let hi = text.length;
  while (lo < hi) {
    const mid = Math.floor((lo + hi) / 2);
    if (count(text.slice(mid)) <= budget) hi = mid;
    else lo = mid + 1;
  }
  if (lo > 0 && lo < text.length && /[\uDC00-\uDFFF]/.test(text[lo])) lo += 1;
  return lo;
}

function withOverlap(previous: string, rest: string, overlap: number, count: Count): string {
  const tail = overlapTail(previous, overlap, count);
  return tail ? `${OVERLAP_MARKER}\n${tail}\n\n${rest}` : rest;
}

// ---- chunks

function pageAt(text: string, position: number): number {
  let page = 1;
  for (let i = 0; i < position && i < text.length; i += 1) if (text.charCodeAt(i) === 12) page += 1;
  return page;
}

type Context = { sourceId: string; sections: ReviewSection[]; count: Count; whole: string };

function chunkTitle(role: ChunkRole, titles: string[]): string {
  if (role === 'head') return 'Opening';
  if (role === 'tail') return 'Disposition';
  if (role === 'middle') return 'Supporting sections';
  if (titles.length === 0) return 'Document';
  return titles.length === 1 ? titles[0] : `${titles[0]} + ${titles.length - 1}`;
}

function sectionsIn(text: string, sections: ReviewSection[]): ReviewSection[] {
  return sections.filter((s) => s.text && (text.includes(s.text.slice(0, 200)) || text.includes(s.title)));
}

// A chunk cut from the whole text: its sections are those found in its own text, its pages from
// its position in the whole.
function wholeChunk(
  ctx: Context,
  text: string,
  position: number,
  role: ChunkRole,
  continuesPrevious: boolean,
  searchText = text,
): Omit<ReviewChunk, 'id'> {
  const found = sectionsIn(searchText, ctx.sections);
  const startPage = position >= 0 ? pageAt(ctx.whole, position) : (found[0]?.startPage ?? 1);
  const endPage =
    position >= 0
      ? pageAt(ctx.whole, position + Math.max(0, searchText.length - 1))
      : (found[found.length - 1]?.endPage ?? startPage);
  return {
    sourceId: ctx.sourceId,
    sectionIds: found.map((s) => s.id),
    title: chunkTitle(
      role,
      found.map((s) => s.title),
    ),
    startPage,
    endPage: Math.max(startPage, endPage),
    text,
    estimatedTokens: ctx.count(text),
    continuesPrevious,
    role,
  };
}

function twoChunks(
  ctx: Context,
  text: string,
  base: number,
  limit: number,
  overlap: number,
  court: boolean,
  roles?: [ChunkRole, ChunkRole],
) {
  const end = prefixEnd(text, limit, ctx.count);
  const first = text.slice(0, end).trimEnd();
  const restRaw = text.slice(end);
  const rest = restRaw.trimStart();
  const restAt = base < 0 ? -1 : base + end + (restRaw.length - rest.length);
  const [a, b] = roles ?? (court ? (['head', 'tail'] as const) : (['body', 'body'] as const));
  return [
    wholeChunk(ctx, first, base, a, false),
    wholeChunk(ctx, withOverlap(first, rest, overlap, ctx.count), restAt, b, true, rest),
  ];
}

function compressMiddle(middle: string, budget: number, count: Count): string {
  if (!middle) return '';
  if (count(middle) <= budget) return middle;
  const { sections } = documentSections(middle, count);
  const share = Math.max(120, Math.floor(budget / sections.length));
  const pieces = sections.map((s) => {
    const title = s.title === 'Document opening' ? '' : s.title;
    const whole = [title, s.text].filter(Boolean).join('\n\n');
    if (count(whole) <= share) return whole;
    const headEnd = prefixEnd(s.text, Math.max(40, Math.floor(0.65 * share)), count);
    const head = s.text.slice(0, headEnd);
    const tailAt = suffixStart(s.text, Math.max(40, share - count(head)), count);
    const parts = [title, head, OMISSION_MARKER];
    if (tailAt >= headEnd) parts.push(s.text.slice(tailAt));
    return parts.filter(Boolean).join('\n\n');
  });
  const joined = pieces.join('\n\n');
  if (count(joined) <= budget) return joined;
  const first = joined.slice(0, prefixEnd(joined, Math.floor(0.7 * budget), count));
  const last = joined.slice(suffixStart(joined, Math.max(80, budget - count(first)), count));
  return `${first}\n\n${OMISSION_MARKER}\n\n${last}`;
}

function courtChunks(ctx: Context, text: string, limit: number, overlap: number) {
  const headEnd = prefixEnd(text, limit, ctx.count);
  const tailStart = suffixStart(text, limit, ctx.count);
  if (tailStart <= headEnd) return twoChunks(ctx, text, 0, limit, overlap, true);
  const chunks = [wholeChunk(ctx, text.slice(0, headEnd), 0, 'head', false)];
  const middleRaw = text.slice(headEnd, tailStart);
  const middle = compressMiddle(middleRaw.trim(), 2 * limit, ctx.count);
  const middleAt = headEnd + (middleRaw.length - middleRaw.trimStart().length);
  if (middle) {
    const exact = middle === middleRaw.trim() ? middleAt : -1;
    if (ctx.count(middle) <= limit) chunks.push(wholeChunk(ctx, middle, exact, 'middle', false));
    else chunks.push(...twoChunks(ctx, middle, exact, limit, overlap, true, ['middle', 'middle']));
  }
  chunks.push(wholeChunk(ctx, text.slice(tailStart), tailStart, 'tail', false));
  return chunks;
}

function sentencePieces(block: Block, budget: number, count: Count): Piece[] {
  const make = (text: string): Piece => ({ sectionId: block.sectionId, title: block.title, page: block.page, text });
  if (count(block.text) <= budget) return [make(block.text)];
  const sentences = block.text.split(/(?<=[.!?])\s+(?=[A-Z\u00C0-\u00DE[])/);
  const groups: string[] = [];
  let current = '';
  for (const sentence of sentences) {
    const next = current ? `${current} ${sentence}` : sentence;
    if (current && count(next) > budget) {
      groups.push(current);
      current = sentence;
    } else current = next;
  }
  if (current) groups.push(current);
  const out: string[] = [];
  for (let group of groups) {
    while (count(group) > budget) {
      const end = prefixEnd(group, budget, count);
      out.push(group.slice(0, end).trim());
      group = group.slice(end).trim();
    }
    if (group) out.push(group);
  }
  return out.filter(Boolean).map(make);
}

function sequentialChunks(ctx: Context, blocks: Block[], budget: number, overlap: number) {
  const pieces = blocks.flatMap((b) => sentencePieces(b, budget, ctx.count));
  const chunks: Omit<ReviewChunk, 'id'>[] = [];
  let group: Piece[] = [];
  let text = '';
  let continues = false;
  // With the estimate, the open chunk's count is kept as it grows; any other counter is asked
  // about the whole text each time.
  const tallied = ctx.count === estimateDocumentTokens;
  let tally: Tally = { ascii: 0, other: 0 };
  const setText = (value: string) => {
    text = value;
    if (tallied) tally = tallyOf(value);
  };
  const joinSeparator = tallyOf('\n\n');
  const countJoined = (piece: Piece): { joined: Tally; tokens: number } | { joined?: undefined; tokens: number } => {
    if (!tallied) return { tokens: ctx.count(`${text}\n\n${piece.text}`) };
    const own = tallyOf(piece.text);
    const joined = {
      ascii: tally.ascii + joinSeparator.ascii + own.ascii,
      other: tally.other + joinSeparator.other + own.other,
    };
    return { joined, tokens: tokensOf(joined) };
  };
  const close = () => {
    const ids: string[] = [];
    const titles: string[] = [];
    for (const p of group)
      if (!ids.includes(p.sectionId)) {
        ids.push(p.sectionId);
        titles.push(p.title);
      }
    chunks.push({
      sourceId: ctx.sourceId,
      sectionIds: ids,
      title: chunkTitle('body', titles),
      startPage: group[0].page,
      endPage: group[group.length - 1].page,
      text,
      estimatedTokens: ctx.count(text),
      continuesPrevious: continues,
      role: 'body',
    });
  };
  // The overlap counts against the chunk, so a continuing chunk stays within the same budget:
  // a piece that no longer fits beside it is cut, and its rest opens the next chunk. Gives the
  // rest, or nothing when the piece fitted whole.
  const open = (piece: Piece): Piece | undefined => {
    const previous = chunks[chunks.length - 1];
    continues = Boolean(previous?.sectionIds.includes(piece.sectionId));
    group = [piece];
    setText(continues ? withOverlap(previous.text, piece.text, overlap, ctx.count) : piece.text);
    if (!continues || (tallied ? tokensOf(tally) : ctx.count(text)) <= budget) return undefined;
    const lead = text.slice(0, text.length - piece.text.length);
    const end = prefixEnd(piece.text, budget, (t) => ctx.count(lead + t));
    const kept = piece.text.slice(0, end).trimEnd();
    const rest = piece.text.slice(end).trim();
    group = [{ ...piece, text: kept }];
    setText(lead + kept);
    return rest ? { ...piece, text: rest } : undefined;
  };
  // A chunk opened with a piece that had to be cut is full: it closes, and the rest comes next.
  const startAt = (index: number) => {
    const rest = open(pieces[index]);
    if (!rest) return;
    close();
    group = [];
    pieces.splice(index + 1, 0, rest);
  };
  for (let index = 0; index < pieces.length; index += 1) {
    const piece = pieces[index];
    if (group.length === 0) {
      startAt(index);
      continue;
    }
    const next = countJoined(piece);
    if (next.tokens > budget) {
      close();
      startAt(index);
    } else {
      group.push(piece);
      text = `${text}\n\n${piece.text}`;
      if (next.joined) tally = next.joined;
    }
  }
  if (group.length > 0) close();
  return chunks;
}

export function planDocumentReview(input: { sourceId: string; text: string }, options: PlanOptions = {}): ReviewPlan {
  const sourceId = cutAtCodePoint(input.sourceId.trim(), 128) || 'document-1';
  const count = options.countTokens ?? estimateDocumentTokens;
  const size = Math.floor(Math.max(512, options.maxChunkTokens ?? 9000));
  const overlap = Math.max(0, Math.min(Math.floor(options.overlapTokens ?? 180), Math.floor(size / 8)));
  const budget = Math.max(256, size - overlap - count(OVERLAP_MARKER) - 2);
  const limit = size >= 8000 ? Math.max(size, 10_000) : size;
  const text = input.text;
  const { sections, blocks, pageCount } = documentSections(text, count);
  const total = count(text);
  const court = options.court ?? looksLikeCourtOpinion(text);
  const ctx: Context = { sourceId, sections, count, whole: text };
  let drafts: Omit<ReviewChunk, 'id'>[];
  if (total <= limit) drafts = [wholeChunk(ctx, text, 0, 'body', false)];
  else if (total <= 2 * limit + overlap) drafts = twoChunks(ctx, text, 0, limit, overlap, court);
  else if (court) drafts = courtChunks(ctx, text, limit, overlap);
  else drafts = sequentialChunks(ctx, blocks, budget, overlap);
  const chunks = drafts.map((c, i) => ({ id: `chunk-${i + 1}`, ...c }));
  return { sourceId, pageCount, estimatedTokens: total, sections, chunks };
}
