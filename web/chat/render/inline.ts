// Inline parsing of one line of an answer: emphasis, code, links, bare URLs, citation marks and
// the markers that stand for pills and cipher runs. Reply text only ever becomes text runs;
// a target becomes a link only through `linkTarget`.
import type { DisplayRun } from '../display_runs';
import { pendingTarget, type Inline, type TextInline } from './blocks';
import { isCitationLabel, isSourceWordsLabel, startsCitation } from './marks';
import { directTarget, httpsUrl, linkTarget, sameSite } from './targets';
import { domainUrl, hostLabel, isImageUrl, looksLikeDomain } from './url_facts';

export const markerOpen = '\uE000';
export const markerClose = '\uE001';

type Flags = Pick<TextInline, 'bold' | 'italic' | 'code' | 'cipher'>;

const sameFlags = (a: Flags, b: Flags) =>
  a.bold === b.bold && a.italic === b.italic && a.code === b.code && a.cipher === b.cipher;

const opensQuote = /[\s([{"'“‘«]$/u;

class InlineList {
  readonly inlines: Inline[] = [];

  text(text: string, flags: Flags): void {
    if (!text) return;
    const last = this.inlines.at(-1);
    if (last?.kind === 'text' && sameFlags(last, flags)) {
      this.inlines[this.inlines.length - 1] = { ...last, text: last.text + text };
      return;
    }
    const run: TextInline = { kind: 'text', text };
    if (flags.bold) run.bold = true;
    if (flags.italic) run.italic = true;
    if (flags.code) run.code = true;
    if (flags.cipher) run.cipher = true;
    this.inlines.push(run);
  }

  link(text: string, href: string, hostLabelled: boolean): void {
    const last = this.inlines.at(-1);
    if (last?.kind === 'text' && !opensQuote.test(last.text)) this.text(' ', last);
    this.inlines.push(hostLabelled ? { kind: 'link', text, href, hostLabel: true } : { kind: 'link', text, href });
  }

  run(run: DisplayRun, flags: Flags): void {
    if (run.kind === 'pii') this.inlines.push({ kind: 'pill', span: run });
    else this.text(run.text, { ...flags, cipher: true });
  }

  // After a dropped mark: "the report 【1†source】." reads "the report.".
  trimBlanks(): void {
    const last = this.inlines.at(-1);
    if (last?.kind !== 'text') return;
    const text = last.text.replace(/[ \t]+$/, '');
    if (text) this.inlines[this.inlines.length - 1] = { ...last, text };
    else this.inlines.pop();
  }
}

/** The run a marker names, when it names a pill or a cipher run; any other marker is dropped. */
export function markedRun(runs: readonly DisplayRun[], digits: string): DisplayRun | undefined {
  if (!/^\d{1,9}$/.test(digits)) return undefined;
  const run = runs[Number(digits)];
  return run && (run.kind === 'pii' || run.cipher) ? run : undefined;
}

/** Text with markers, as code or plain runs: only the markers are read. */
export function markedText(text: string, runs: readonly DisplayRun[], flags: Flags, list = new InlineList()): Inline[] {
  let at = 0;
  while (at < text.length) {
    const open = text.indexOf(markerOpen, at);
    if (open < 0) break;
    list.text(text.slice(at, open), flags);
    const close = text.indexOf(markerClose, open);
    if (close < 0) {
      at = open + 1;
      continue;
    }
    const run = markedRun(runs, text.slice(open + 1, close));
    if (run) list.run(run, flags);
    at = close + 1;
  }
  list.text(text.slice(at), flags);
  return list.inlines;
}

/** Plain text of a link's label: markers shown as their runs' text, emphasis marks removed. */
function labelText(text: string, runs: readonly DisplayRun[]): string {
  let out = '';
  for (const inline of markedText(text, runs, {})) out += inline.kind === 'pill' ? inline.span.text : inline.text;
  return out.replace(/\*\*|`/g, '').trim();
}

const isShortened = (text: string) => /\.\.|…/.test(text);
const looksLikeUrl = (text: string) => /^https?:\/\/\S/i.test(text) || looksLikeDomain(text);
// What follows an unclosed mark that is still being written: a URL or a domain with a path.
const startsUrl = (text: string) => /^(?:h(?:t(?:t(?:p(?:s(?::(?:\/\/?)?)?)?)?)?)?)$/i.test(text) || looksLikeUrl(text);
const closesSentence = /^[\s]*(?:[.,;:!?)\]】]|$)/;

function urlOfMark(content: string): URL | undefined {
  const t = content.trim();
  return /^https?:\/\//i.test(t) ? httpsUrl(t) : domainUrl(t);
}

// Trailing punctuation that ends a sentence rather than the URL; ")" only when unbalanced.
function trimUrlEnd(candidate: string): string {
  let url = candidate;
  for (;;) {
    const last = url.at(-1);
    if (last === undefined) return url;
    if (',.;!?]'.includes(last)) url = url.slice(0, -1);
    else if (last === ')' && url.split(')').length > url.split('(').length) url = url.slice(0, -1);
    else return url;
  }
}

const special = /[\uE000`*_![【<]|https:\/\//g;
const blank = /\s/;

type Scan = { s: string; runs: readonly DisplayRun[]; list: InlineList; lineStart: number };

function findCloser(s: string, mark: '*' | '_', from: number, to: number): number {
  for (let j = s.indexOf(mark, from); j >= 0 && j < to; j = s.indexOf(mark, j + 1)) {
    if (mark === '*' && ((j + 1 < to && s[j + 1] === '*') || (j > from && s[j - 1] === '*'))) {
      while (j + 1 < to && s[j + 1] === '*') j++;
      continue;
    }
    if (blank.test(s[j - 1])) continue;
    if (mark === '_' && j + 1 < to && /[\p{L}\p{N}]/u.test(s[j + 1])) continue;
    return j;
  }
  return -1;
}

function findBoldCloser(s: string, from: number, to: number): number {
  for (let j = s.indexOf('**', from); j >= 0 && j + 1 < to; j = s.indexOf('**', j + 1)) {
    while (j + 2 < to && s[j + 2] === '*') j++;
    if (!blank.test(s[j - 1])) return j;
  }
  return -1;
}

// The index of the "]" that closes the "[" at `open`, counting nested brackets.
function closingBracket(s: string, open: number, to: number): number {
  let depth = 0;
  for (let j = open; j < to; j++) {
    const c = s[j];
    if (c === '[') depth++;
    else if (c === ']' && --depth === 0) return j;
  }
  return -1;
}

function closingParen(s: string, open: number, to: number): number {
  let depth = 0;
  for (let j = open; j < to; j++) {
    const c = s[j];
    if (c === '(') depth++;
    else if (c === ')' && --depth === 0) return j;
  }
  return -1;
}

// "[text](target)" at `open` (the "["); returns where parsing goes on, or -1 when it is no link.
function readLink(scan: Scan, open: number, to: number, flags: Flags, bang: boolean): number {
  const { s, runs, list } = scan;
  const close = closingBracket(s, open, to);
  if (close < 0 || s[close + 1] !== '(') return -1;
  const label = labelText(s.slice(open + 1, close), runs);
  const end = closingParen(s, close + 1, to);
  if (end < 0) {
    const rest = s.slice(close + 2, to).trimStart();
    // A link still being written shows its text link-styled, never a half target; any other
    // unclosed target shows only the text.
    if (/^(?:h(?:t(?:t(?:p(?:s(?::(?:\/(?:\/.*)?)?)?)?)?)?)?)?$/i.test(rest)) {
      if (bang) list.text(label || 'Photo', flags);
      else if (label) list.link(label, pendingTarget, false);
      return to;
    }
    if (!/^[a-z][a-z0-9+.-]*:/i.test(rest)) return -1;
    list.text(label, flags);
    return to;
  }
  let target = s.slice(close + 2, end).trim();
  if (target.startsWith('<') && target.endsWith('>')) target = target.slice(1, -1);
  else target = target.split(/\s+/)[0] ?? '';
  const href = linkTarget(target);
  const after = end + 1;
  if (!href) {
    list.text(label, flags);
    return after;
  }
  if (href === directTarget) {
    if (label) list.link(label, href, false);
    return after;
  }
  const url = new URL(href);
  if (bang || isImageUrl(url)) {
    list.text(label || 'Photo', flags);
    return after;
  }
  if (!label) list.link(hostLabel(href), href, true);
  else {
    const named = urlOfMark(label);
    list.link(label, href, named !== undefined && sameSite(named.hostname, url.hostname));
  }
  return after;
}

// A closed or unclosed citation mark at `open`; returns where parsing goes on, or -1 for text.
function readMark(scan: Scan, open: number, to: number): number {
  const { s, list } = scan;
  const c = s[open];
  const closer = c === '【' ? '】' : c === '<' ? '>' : ']';
  let close = s.indexOf(closer, open + 1);
  if (close >= to) close = -1;
  const drop = (next: number) => {
    if (closesSentence.test(s.slice(next, Math.min(to, next + 2)))) list.trimBlanks();
    return next;
  };
  if (close < 0) {
    const rest = s.slice(open + 1, to);
    if (rest.includes(closer === ']' ? '[' : c)) return -1;
    if (startsUrl(rest.trim())) return drop(to);
    if (c === '【' && open !== scan.lineStart && startsCitation(rest)) return drop(to);
    return -1;
  }
  const content = s.slice(open + 1, close);
  if (c === '[' && (content.includes('[') || s[close + 1] === '(')) return -1;
  if (c === '<' && content.includes('<')) return -1;
  const next = close + 1;
  const t = content.trim();
  if (c !== '[') {
    if (t === '' || t.includes('†') || isCitationLabel(t)) return drop(next);
    if (isSourceWordsLabel(t) && closesSentence.test(s.slice(next, Math.min(to, next + 2)))) return drop(next);
  }
  if (!looksLikeUrl(t)) return -1;
  if (isShortened(t)) return drop(next);
  const url = urlOfMark(t);
  if (url) {
    list.link(hostLabel(url.href), url.href, true);
    return next;
  }
  return c === '【' ? drop(next) : -1;
}

// A bare "https://..." at `at`.
function readBareUrl(scan: Scan, at: number, to: number, flags: Flags): number {
  const { s, list } = scan;
  let end = at;
  while (end < to && !/[\s<>\uE000]/.test(s[end])) end++;
  const candidate = trimUrlEnd(s.slice(at, end));
  const next = at + candidate.length;
  const url = httpsUrl(candidate);
  if (url && isImageUrl(url)) list.text('Photo', flags);
  else if (url) list.link(hostLabel(url.href), url.href, true);
  else if (end === to && candidate.length > 8) list.text('link', flags);
  else list.text(candidate, flags);
  return next;
}

// Emphasis nests at most this deep; deeper marks stay text.
const maxDepth = 8;

function scanRange(scan: Scan, from: number, to: number, flags: Flags, depth = 0): void {
  const { s, runs, list } = scan;
  let plain = from;
  let at = from;
  const noCloser = new Set<string>();
  const flush = (until: number) => {
    if (until > plain) list.text(s.slice(plain, until), flags);
  };
  while (at < to) {
    special.lastIndex = at;
    const found = special.exec(s);
    if (!found || found.index >= to) break;
    const i = found.index;
    const c = s[i];
    let next = -1;
    flush(i);
    plain = i;
    if (c === markerOpen) {
      const close = s.indexOf(markerClose, i);
      if (close >= 0 && close < to) {
        const run = markedRun(runs, s.slice(i + 1, close));
        if (run) list.run(run, flags);
        next = close + 1;
      } else next = i + 1;
      plain = next;
    } else if (c === '`') {
      const close = noCloser.has('`') ? -1 : s.indexOf('`', i + 1);
      if (close > i + 1 && close < to) {
        markedText(s.slice(i + 1, close), runs, { ...flags, code: true }, list);
        next = close + 1;
        plain = next;
      } else if (close < 0 || close >= to) noCloser.add('`');
    } else if (c === '*' && s[i + 1] === '*') {
      const opens = depth < maxDepth && !noCloser.has('**') && !blank.test(s[i + 2] ?? ' ');
      const close = opens ? findBoldCloser(s, i + 2, to) : -1;
      if (close > i + 2) {
        scanRange(scan, i + 2, close, { ...flags, bold: true }, depth + 1);
        next = close + 2;
        plain = next;
      } else {
        if (opens && close < 0) noCloser.add('**');
        next = i + 2;
      }
    } else if (c === '*' || c === '_') {
      const opens = depth < maxDepth && (i === from || /[\s(]/.test(s[i - 1])) && i + 1 < to && !blank.test(s[i + 1]);
      const close = opens && !noCloser.has(c) ? findCloser(s, c, i + 1, to) : -1;
      if (close > i + 1) {
        scanRange(scan, i + 1, close, { ...flags, italic: true }, depth + 1);
        next = close + 1;
        plain = next;
      } else if (opens && close < 0) noCloser.add(c);
    } else if (c === '!') {
      if (s[i + 1] === '[') {
        next = readLink(scan, i + 1, to, flags, true);
        if (next >= 0) plain = next;
      }
    } else if (c === '[') {
      next = readLink(scan, i, to, flags, false);
      if (next < 0) next = readMark(scan, i, to);
      if (next >= 0) plain = next;
    } else if (c === '【' || c === '<') {
      next = readMark(scan, i, to);
      if (next >= 0) plain = next;
    } else {
      next = readBareUrl(scan, i, to, flags);
      plain = next;
    }
    at = next >= 0 ? next : i + 1;
  }
  flush(to);
}

// "[[text](https://...)]" reads as the link alone.
function unwrapDoubleBracket(line: string): string {
  if (!line.includes('[[')) return line;
  return line.replace(/\[\[([^[\]]*\]\(https:\/\/[^\s()]*\))\]/g, '[$1').replace(/\[\[(?=[^[\]]*\]\(https:\/\/)/g, '[');
}

/** The inline runs of one line. `runs` resolves the markers the line holds. */
export function parseInlines(line: string, runs: readonly DisplayRun[]): Inline[] {
  const s = unwrapDoubleBracket(line);
  const scan: Scan = { s, runs, list: new InlineList(), lineStart: 0 };
  scanRange(scan, 0, s.length, {});
  return scan.list.inlines;
}
