// Which links of an answer stay links. Models pad answers with source lists, "read more"
// links and citations that repeat the host after every sentence; those go, news articles and
// hosts the answer's sources do not vouch for become plain text, and the rest stays.
import { inlineText, type Block, type Inline, type LinkInline, type TextBlock } from './blocks';
import { isSourceHeading, isSourceLinkText } from './marks';
import { directTarget, readUrl, sameSite } from './targets';
import { comparableUrl, isNewsArticle } from './url_facts';

export type VerifiedHrefs = { keepHrefs: readonly string[]; verifiedHrefs: readonly string[] };

const connectingWords = new Set([
  // English, German, French, Spanish, Italian, Dutch
  ...['is', 'at', 'visit', 'see', 'via', 'from', 'or', 'and', 'on', 'to', 'in'],
  ...['ist', 'bei', 'besuche', 'besuchen', 'siehe', 'über', 'von', 'oder', 'und', 'auf'],
  ...['est', 'à', 'visitez', 'voir', 'de', 'ou', 'et', 'sur', 'chez'],
  ...['es', 'en', 'visita', 'ver', 'vía', 'o', 'y', 'desde'],
  ...['è', 'a', 'vedi', 'tramite', 'da', 'e', 'su'],
  ...['bij', 'bezoek', 'zie', 'van', 'of', 'op'],
]);

const isHttps = (href: string) => href.startsWith('https://');
const onlyPunctuation = (text: string) => /^[\p{P}\s|•·]*$/u.test(text);

function isBoilerplateLink(link: LinkInline): boolean {
  if (isSourceLinkText(link.text) || (link.href !== '#' && link.href !== directTarget && !isHttps(link.href)))
    return true;
  const url = isHttps(link.href) ? readUrl(link.href) : undefined;
  return url !== undefined && isNewsArticle(url);
}

const forMore = /^(?:for|para|pour|für|per|voor)\s+(?:more|additional|detailed)\b/i;
const forMoreVerb = /\b(?:check|see|visit|consult|read)\b/i;
const thisFigure = /^(?:this|the)\s+(?:figure|answer|information|data|result)s?\b/i;
const thisFigureSource = /\b(?:based on|provided by|sourced from|from|according to)\b/i;

/** A block that only points at sources: a source heading, a list of links, "Sources: ...". */
export function isBoilerplate(block: Block): boolean {
  if (block.kind === 'table' || block.kind === 'code' || block.kind === 'image') return false;
  const text = inlineText(block.inlines).trim();
  if (block.kind === 'h' && isSourceHeading(text)) return true;
  const links = block.inlines.filter((i): i is LinkInline => i.kind === 'link');
  const rest = block.inlines.every((i) => i.kind === 'link' || (i.kind === 'text' && onlyPunctuation(i.text)));
  if (links.length && rest && links.every(isBoilerplateLink)) return true;
  const plain = text.replace(/^[*_\s]+/, '');
  if (/^sources?\s*:/i.test(plain)) return true;
  const head = plain.slice(0, 120);
  if (forMore.test(plain) && forMoreVerb.test(head)) return true;
  return thisFigure.test(plain) && thisFigureSource.test(head);
}

const sentenceEnd = /[.!?]["'”’)\]]*\s*$/;
const lastWord = /([\p{L}\p{N}'’]+)\s*$/u;

// A host-named link that only repeats where a sentence came from.
function isTrailingCitation(before: Inline | undefined, after: Inline | undefined): boolean {
  const follows =
    after === undefined || after.kind === 'link' || (after.kind === 'text' && /^\s*\p{P}/u.test(after.text));
  if (!follows || before?.kind !== 'text') return false;
  const text = before.text;
  if (sentenceEnd.test(text) || /\(\s*$/.test(text)) return true;
  const word = lastWord.exec(text)?.[1]?.toLowerCase();
  return word !== undefined && !connectingWords.has(word);
}

function dropLinkAt(out: Inline[], after: Inline | undefined): Inline | undefined {
  const before = out.at(-1);
  let next = after;
  if (before?.kind === 'text') {
    let text = before.text.replace(/[ \t]+$/, '');
    if (next?.kind === 'text' && /^\s*\)/.test(next.text) && /\(\s*$/.test(text)) {
      text = text.replace(/\s*\(\s*$/, '');
      next = { ...next, text: next.text.replace(/^\s*\)/, '') };
    }
    if (text) out[out.length - 1] = { ...before, text };
    else out.pop();
  } else if (next?.kind === 'text' && /^\s*\)/.test(next.text)) {
    next = { ...next, text: next.text.replace(/^\s*\)/, '') };
  }
  return next;
}

function linkOutcome(link: LinkInline, keep: Set<string>, verified: VerifiedHrefs | undefined): 'link' | 'text' {
  if (link.text === 'Photo' || link.href === directTarget || link.href === '#') return 'link';
  if (!isHttps(link.href)) return 'text';
  const comparable = comparableUrl(link.href);
  if (comparable !== undefined && keep.has(comparable)) return 'link';
  const url = readUrl(link.href);
  if (!url || isNewsArticle(url)) return 'text';
  if (verified && verified.verifiedHrefs.length) {
    const vouched = verified.verifiedHrefs.some((href) => {
      const host = readUrl(href)?.hostname;
      return host !== undefined && sameSite(host, url.hostname);
    });
    if (!vouched) return 'text';
  }
  return 'link';
}

function mergeText(out: Inline[], inline: Inline): void {
  const last = out.at(-1);
  if (
    inline.kind === 'text' &&
    last?.kind === 'text' &&
    last.bold === inline.bold &&
    last.italic === inline.italic &&
    last.code === inline.code &&
    last.cipher === inline.cipher
  ) {
    out[out.length - 1] = { ...last, text: last.text + inline.text };
  } else out.push(inline);
}

export function filterInlines(inlines: readonly Inline[], keep: Set<string>, verified?: VerifiedHrefs): Inline[] {
  const list = [...inlines];
  const out: Inline[] = [];
  for (let k = 0; k < list.length; k++) {
    const inline = list[k];
    if (inline.kind !== 'link') {
      if (inline.kind !== 'text' || inline.text) mergeText(out, inline);
      continue;
    }
    const after = list[k + 1];
    const stays = inline.text === 'Photo' || inline.href === directTarget;
    if (!stays && (isSourceLinkText(inline.text) || (inline.hostLabel && isTrailingCitation(out.at(-1), after)))) {
      const next = dropLinkAt(out, after);
      if (next) list[k + 1] = next;
      continue;
    }
    mergeText(out, linkOutcome(inline, keep, verified) === 'link' ? inline : { kind: 'text', text: inline.text });
  }
  return out;
}

const keptSet = (verified?: VerifiedHrefs) =>
  new Set((verified?.keepHrefs ?? []).map(comparableUrl).filter((u): u is string => u !== undefined));

function filterBlockWith(block: Block, keep: Set<string>, verified?: VerifiedHrefs): Block | undefined {
  if (isBoilerplate(block)) return undefined;
  if (block.kind === 'image') return block;
  if (block.kind === 'table') {
    const row = (cells: Inline[][]) => cells.map((cell) => filterInlines(cell, keep, verified));
    return { ...block, headers: row(block.headers), rows: block.rows.map(row) };
  }
  const inlines = filterInlines(block.inlines, keep, verified);
  if (block.kind !== 'code' && !inlineText(inlines).trim()) return undefined;
  return { ...block, inlines } as TextBlock;
}

/** One block with its links filtered, or undefined when the block goes. */
export function filterBlock(block: Block, verified?: VerifiedHrefs): Block | undefined {
  return filterBlockWith(block, keptSet(verified), verified);
}
