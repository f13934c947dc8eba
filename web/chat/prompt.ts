// The raw prompt (what the service receives, before masking) and the display text of a turn,
// with the rules that classify an attachment.
import { toWirePlaceholders } from '../kloak/index';
import { cutAtCodePoint, cutTailAtCodePoint } from '../lib/code_points';
import type { ChatImage } from './chat_types';

export type Attachment = {
  name: string;
  text: string;
  image?: { mime: string; data: string };
  extracted?: { chars: number; pages: number };
};
export type Prompt = { raw: string; display: string };

export const readableTextMinimum = 8;
export const defaultFileLimit = 84_000;
export const largeFileLimit = 240_000;
export const longFileLength = 24_000;
export const longFilePages = 15;
export const pageSeparator = '\f';
export const safeNameLength = 120;

export const defaultRequestText = 'Summarize the attached document.';
export const noReadableTextNote =
  'The attached file was read on this device. No readable text was found. You cannot see images. Do not guess places, people, or contents from the filename. Say you cannot see the file.';
export const clipMarker = '\n\n[Middle of this file omitted so it would fit. The beginning and the end were kept.]';
export const photoTextHeader = 'Letters read on this device, which may be incomplete or wrong:';

export function safeFileName(name: string): string {
  const oneLine = String(name ?? '')
    .replace(/[[\]]/g, '')
    .replace(/\r\n|\r|\n/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return cutAtCodePoint(oneLine, safeNameLength) || 'document.txt';
}

export function attachmentLabel(name: string, index: number): string {
  const safe = safeFileName(name);
  const dot = safe.lastIndexOf('.');
  let ext = dot >= 0 ? cutAtCodePoint(safe.slice(dot).replace(/[^\p{L}\p{N}.]/gu, ''), 8) : '';
  if (ext === '' || ext === '.') ext = '.txt';
  return `${index === 0 ? 'attached' : `attached-${index + 1}`}${ext}`;
}

const misspellings: [RegExp, string][] = [
  [/Prostectemies/g, 'Prostatectomies'],
  [/prostectemies/g, 'prostatectomies'],
  [/Prostectemy/g, 'Prostatectomy'],
  [/prostectemy/g, 'prostatectomy'],
  [/Prostectomy/g, 'Prostatectomy'],
  [/prostectomy/g, 'prostatectomy'],
];

function correctMisspellings(text: string): string {
  return misspellings.reduce((out, [pattern, fix]) => out.replace(pattern, fix), text);
}

const courtPattern =
  /united states court of appeals|united states bankruptcy court|bankruptcy court|circuit judges?|memorandum opinion|memorandum of decision|in re:|plaintiff[- ]appellant|defendant[- ]appellee|on appeal from|adversary proceeding/i;

export function isCourtOpinion(text: string): boolean {
  return courtPattern.test(text);
}

const decisionFirst =
  /^(CONCLUSIONS?|CONCLUSION\(S\) OF LAW|HOLDINGS?|DISPOSITION|We (accordingly )?(affirm|reverse|hold|vacate|remand))/;
const decisionSecond = /^(SO ORDERED|IT IS (HEREBY )?ORDERED|ORDERED that|JUDGMENT|DECREE)/;

function decisionStart(body: string): number | undefined {
  const from = Math.floor(body.length * 0.3);
  for (const pattern of [decisionFirst, decisionSecond]) {
    let index = body.lastIndexOf('\n', from - 1) + 1;
    if (from === 0) index = 0;
    while (index < body.length) {
      const end = body.indexOf('\n', index);
      const line = body.slice(index, end < 0 ? body.length : end);
      if (index >= from && pattern.test(line)) return index;
      if (end < 0) break;
      index = end + 1;
    }
  }
  return undefined;
}

// Keeps a header line, the beginning and the end of a text that is too long.
export function clipFileBlock(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const budget = Math.max(80, limit - clipMarker.length);
  let head = '';
  let body = text;
  const header = text.startsWith('Attached file:')
    ? 0
    : (() => {
        const at = text.indexOf('\nAttached file:');
        return at < 0 ? -1 : at + 1;
      })();
  if (header >= 0) {
    const lineEnd = text.indexOf('\n', header);
    const cut = lineEnd < 0 ? text.length : lineEnd + 1;
    head = text.slice(0, cut);
    body = text.slice(cut);
    if (head.length >= budget)
      return cutAtCodePoint(cutAtCodePoint(head, budget) + clipMarker, Math.max(limit, budget + clipMarker.length));
  }
  if (head.length + body.length <= budget) return cutAtCodePoint(head + body, limit);
  const remaining = budget - head.length;
  const court = isCourtOpinion(text);
  let beginShare = Math.max(80, Math.floor(remaining * (court ? 0.32 : 0.45)));
  let endShare = Math.max(80, remaining - beginShare);
  let end: string;
  if (court) {
    const start = decisionStart(body);
    if (start !== undefined) {
      end = cutAtCodePoint(body.slice(start), endShare);
      if (end.length < endShare) {
        beginShare += endShare - end.length;
        endShare = end.length;
      }
    } else {
      end = cutTailAtCodePoint(body, endShare);
    }
  } else {
    end = cutTailAtCodePoint(body, endShare);
  }
  let begin = cutAtCodePoint(body, beginShare);
  const lastBreak = begin.lastIndexOf('\n');
  if (lastBreak >= begin.length / 2) begin = begin.slice(0, lastBreak);
  if (!court) {
    const firstBreak = end.indexOf('\n');
    if (firstBreak >= 0 && firstBreak < end.length / 2) end = end.slice(firstBreak + 1);
  }
  begin = begin.replace(/\s+$/, '');
  end = end.replace(/^\s+/, '');
  let result = `${head}${begin}${clipMarker}\n${end}`;
  const excess = result.length - limit;
  if (excess > 0) {
    if (court && begin.length - excess >= 80) begin = cutAtCodePoint(begin, begin.length - excess);
    else if (court) end = cutAtCodePoint(end, end.length - excess);
    else end = cutTailAtCodePoint(end, end.length - excess);
    result = `${head}${begin}${clipMarker}\n${end}`;
  }
  return cutAtCodePoint(result, limit);
}

const blockHeader = /^Attached (file|image): attached(?:-(\d+))?\.[^\s.]{1,8}$/;

// Several attachment blocks in one turn share the room fairly.
export function clipAttachmentBlocks(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const lines = text.split('\n');
  const headers: number[] = [];
  let offset = 0;
  const offsets = lines.map((line) => {
    const at = offset;
    offset += line.length + 1;
    return at;
  });
  let expected = 1;
  for (let i = 0; i < lines.length; i++) {
    const match = blockHeader.exec(lines[i]);
    if (!match) continue;
    const n = match[2] ? Number(match[2]) : 1;
    if (n !== expected || match[2] === '1') continue;
    if (expected > 1 && (i === 0 || lines[i - 1] !== '')) continue;
    headers.push(i);
    expected += 1;
  }
  if (headers.length < 2) return clipFileBlock(text, limit);
  const prefix = text.slice(0, offsets[headers[0]]);
  const blocks = headers.map((line, k) => {
    const headerEnd = offsets[line] + lines[line].length + 1;
    const next = k + 1 < headers.length ? offsets[headers[k + 1]] : text.length;
    let body = text.slice(headerEnd, next);
    let gap = '';
    if (k + 1 < headers.length) {
      const trimmed = body.replace(/\n+$/, '');
      gap = body.slice(trimmed.length);
      body = trimmed;
    }
    return { header: lines[line] + '\n', body, gap };
  });
  const fixed = prefix.length + blocks.reduce((n, b) => n + b.header.length + b.gap.length, 0);
  let room = Math.max(0, limit - fixed);
  const shares = new Map<number, number>();
  const order = blocks.map((b, i) => i).sort((a, b) => blocks[a].body.length - blocks[b].body.length);
  let left = order.length;
  for (const i of order) {
    const even = Math.floor(room / left);
    const share = Math.min(blocks[i].body.length, even);
    shares.set(i, share);
    room -= share;
    left -= 1;
  }
  const joined =
    prefix +
    blocks
      .map((b, i) => {
        const share = shares.get(i)!;
        const body = b.body.length > share ? clipFileBlock(b.body, share) : b.body;
        return b.header + body + b.gap;
      })
      .join('');
  return joined.length > limit ? clipFileBlock(joined, limit) : joined;
}

export type PromptOptions = { maxFileChars?: number };

export function buildPrompt(text: string, attachments: readonly Attachment[], options: PromptOptions = {}): Prompt {
  const maxFileChars = options.maxFileChars ?? defaultFileLimit;
  let typed = String(text ?? '').trim();
  if (attachments.length === 0) return { raw: toWirePlaceholders(typed), display: typed };
  if (!typed) typed = defaultRequestText;
  const blocks = attachments.map((attachment, index) => {
    const label = attachmentLabel(attachment.name, index);
    const read = String(attachment.text ?? '');
    if (attachment.image) {
      const trimmed = read.trim();
      return trimmed.length < readableTextMinimum
        ? `Attached image: ${label}`
        : `Attached image: ${label}\n${photoTextHeader}\n${trimmed}`;
    }
    const header = `Attached file: ${label}\n`;
    const block = clipFileBlock(header + correctMisspellings(read), maxFileChars);
    if (block.slice(header.length).trim().length < readableTextMinimum) return `${header}${noReadableTextNote}`;
    return block;
  });
  return {
    raw: `${toWirePlaceholders(typed)}\n\n${blocks.join('\n\n')}`,
    display: [typed, ...attachments.map((a) => `[FILE:${safeFileName(a.name)}]`)].join('\n'),
  };
}

export type FileBadge = { badge: string; kind: 'image' | 'pdf' | 'doc' | 'file' };

export function fileBadge(name: string): FileBadge {
  const dot = name.lastIndexOf('.');
  let badge =
    dot >= 0
      ? cutAtCodePoint(
          name
            .slice(dot + 1)
            .replace(/[^\p{L}\p{N}]/gu, '')
            .toUpperCase(),
          4,
        )
      : '';
  if (!badge) badge = 'FILE';
  if (badge === 'JPEG') badge = 'JPG';
  const kind = ['PNG', 'JPG', 'HEIC', 'HEIF', 'WEBP', 'GIF'].includes(badge)
    ? 'image'
    : badge === 'PDF'
      ? 'pdf'
      : ['DOC', 'DOCX', 'RTF'].includes(badge)
        ? 'doc'
        : 'file';
  return { badge, kind };
}

export function shortFileName(name: string): string {
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const ext = dot > 0 ? name.slice(dot) : '';
  return stem.length <= 10 ? name : `${cutAtCodePoint(stem, 5)}...${cutTailAtCodePoint(stem, 5)}${ext}`;
}

export type DisplayPiece = { kind: 'text'; text: string } | { kind: 'file'; name: string };

export function splitFilePills(display: string): DisplayPiece[] {
  const out: DisplayPiece[] = [];
  const pattern = /\[FILE:([^\]]*)\]/g;
  let last = 0;
  for (let m = pattern.exec(display); m; m = pattern.exec(display)) {
    if (m.index > last) out.push({ kind: 'text', text: display.slice(last, m.index) });
    out.push({ kind: 'file', name: m[1].trim() || 'document.txt' });
    last = m.index + m[0].length;
  }
  if (last < display.length) out.push({ kind: 'text', text: display.slice(last) });
  return out;
}

export function isImageAttachment(attachment: Attachment): boolean {
  return Boolean(attachment.image) || /\.(png|jpe?g|heic|heif|webp|gif)$/i.test(attachment.name);
}

/** The attachments' images in slot order: the first as `image`, the rest as `extraImages`. */
export function imageRequestFields(attachments: readonly { image?: ChatImage }[]): {
  image?: ChatImage;
  extraImages?: ChatImage[];
} {
  const images = attachments.map((a) => a.image).filter((i): i is ChatImage => Boolean(i?.data));
  if (images.length === 0) return {};
  return images.length === 1 ? { image: images[0] } : { image: images[0], extraImages: images.slice(1) };
}

export function isUnreadablePhoto(attachment: Attachment): boolean {
  return isImageAttachment(attachment) && String(attachment.text ?? '').trim().length < readableTextMinimum;
}

export function canSendPhotoAsImage(mode: string, model: string, attachment: Attachment): boolean {
  return mode === 'open_research' && model === 'orvane_default' && Boolean(attachment.image);
}

export function looksScanned(text: string): boolean {
  if (!text) return true;
  const pages = text.split(pageSeparator);
  const count = pages.length;
  if (count >= 8 && text.length / count < 800) return true;
  if (count >= 10 && pages.filter((p) => p.length < 80).length >= count / 4) return true;
  return count >= 15 && text.length < 20_000;
}

export function isScannedDocument(attachment: Attachment): boolean {
  return !attachment.image && looksScanned(String(attachment.text ?? ''));
}

export function isLongDocument(text: string): boolean {
  if (looksScanned(text)) return false;
  return text.length > longFileLength || text.split(pageSeparator).length > longFilePages;
}

/** The longest extracted text a review in full accepts. */
export const DEEP_REVIEW_LIMIT = 40_000;

/** A long attachment, judged by the whole file as extracted rather than by its cut text. */
export function isLongAttachment(attachment: Attachment): boolean {
  const size = attachment.extracted;
  if (!size) return isLongDocument(String(attachment.text ?? ''));
  if (looksScanned(String(attachment.text ?? ''))) return false;
  return size.chars > longFileLength || size.pages > longFilePages;
}

const deepPhrases =
  /deep review|deep dive|thorough review|thoroughly review|analy[sz]e (the )?(entire|whole|full) (document|file)/i;
const fillerWords = new Set([
  'a',
  'an',
  'attached',
  'can',
  'could',
  'document',
  'file',
  'for',
  'give',
  'it',
  'me',
  'my',
  'please',
  'the',
  'this',
  'thoroughly',
  'would',
  'you',
]);
const reviewWords = ['analysis', 'analyze', 'analyse', 'overview', 'review', 'summarize', 'summarise', 'summary'];

function withinOneEdit(a: string, b: string): boolean {
  if (Math.abs(a.length - b.length) > 1) return false;
  let i = 0;
  let j = 0;
  let edits = 0;
  while (i < a.length && j < b.length) {
    if (a[i] === b[j]) {
      i++;
      j++;
      continue;
    }
    if (++edits > 1) return false;
    if (a.length > b.length) i++;
    else if (b.length > a.length) j++;
    else {
      i++;
      j++;
    }
  }
  return edits + (a.length - i) + (b.length - j) <= 1;
}

export function asksForDeepReview(text: string): boolean {
  const trimmed = String(text ?? '').trim();
  if (!trimmed) return true;
  if (deepPhrases.test(trimmed)) return true;
  const words = (trimmed.toLowerCase().match(/\p{L}+/gu) ?? []).filter((w) => !fillerWords.has(w));
  if (words.length !== 1) return false;
  const [word] = words;
  return reviewWords.some(
    (target) => word === target || (word.length >= 5 && target.startsWith(word)) || withinOneEdit(word, target),
  );
}
