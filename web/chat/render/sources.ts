// The sources listed under an answer: the service's verified sources when it sent any, else the
// links the text itself cited; and the primary destinations the text does not link yet.
import { cutAtCodePoint } from '../../lib/code_points';
import type { SourceLink } from '../chat_types';
import { blockText, type Block, type Inline, type LinkInline } from './blocks';
import { isBoilerplate, type VerifiedHrefs } from './filter_links';
import { httpsUrl } from './targets';
import { bareHost, comparableUrl, isSocialHost } from './url_facts';

export type ListedSource = { title: string; domain: string; href: string; observedAt?: string; context?: string };
export type Destination = { title: string; url: string };

function blockInlines(block: Block): Inline[] {
  if (block.kind === 'table') return [...block.headers, ...block.rows.flat()].flat();
  return block.kind === 'image' ? [] : block.inlines;
}

const isoDate = /\b\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2})?(?:Z|[+-]\d{2}:?\d{2})?)?\b/;
const monthDate =
  /\b(?:January|February|March|April|May|June|July|August|September|October|November|December) \d{1,2}, 20\d\d(?:,? \d{1,2}:\d{2}(?:\s?[AP]M)?)?/i;

export function observedDate(text: string): string | undefined {
  return (isoDate.exec(text) ?? monthDate.exec(text))?.[0];
}

/** Sources cited by the text itself, for an answer the service sent no sources for. */
export function textSources(blocks: readonly Block[]): ListedSource[] {
  const out: ListedSource[] = [];
  const seen = new Set<string>();
  for (const block of blocks) {
    const links = blockInlines(block).filter((i): i is LinkInline => i.kind === 'link');
    if (!links.length) continue;
    const text = blockText(block).trim();
    const boilerplate = isBoilerplate(block);
    for (const link of links) {
      const url = httpsUrl(link.href);
      if (!url || seen.has(url.href) || link.text.trim().toLowerCase() === 'here' || isSocialHost(url.hostname))
        continue;
      seen.add(url.href);
      const domain = bareHost(url.hostname);
      const source: ListedSource = { title: link.text.trim() || domain, domain, href: url.href };
      const observedAt = observedDate(text);
      if (observedAt) source.observedAt = observedAt;
      if (!boilerplate && text !== link.text.trim()) source.context = cutAtCodePoint(text, 220);
      out.push(source);
    }
  }
  return out;
}

/** The service's sources, once each, social networks left out, bare-domain titles folded. */
export function verifiedSourceList(sources: readonly SourceLink[]): ListedSource[] {
  const entries: ListedSource[] = [];
  const seen = new Set<string>();
  for (const source of sources) {
    const url = httpsUrl(source.url);
    if (!url || isSocialHost(url.hostname)) continue;
    const key = comparableUrl(url.href)!;
    if (seen.has(key)) continue;
    seen.add(key);
    const domain = bareHost(url.hostname);
    entries.push({ title: source.title.trim() || domain, domain, href: url.href });
  }
  const titled = new Set(entries.filter((e) => e.title !== e.domain).map((e) => e.domain));
  const bareSeen = new Set<string>();
  return entries.filter((e) => {
    if (e.title !== e.domain) return true;
    if (titled.has(e.domain) || bareSeen.has(e.domain)) return false;
    bareSeen.add(e.domain);
    return true;
  });
}

/** Primary sources the text does not link already, one per host. */
export function primaryDestinations(sources: readonly SourceLink[], linkedHrefs: Iterable<string>): Destination[] {
  const linked = new Set<string>();
  for (const href of linkedHrefs) {
    const key = comparableUrl(href);
    if (key !== undefined) linked.add(key);
  }
  const hosts = new Set<string>();
  const out: Destination[] = [];
  for (const source of sources) {
    if (source.kind !== 'primary') continue;
    const url = httpsUrl(source.url);
    if (!url || linked.has(comparableUrl(url.href)!)) continue;
    const host = bareHost(url.hostname);
    if (hosts.has(host)) continue;
    hosts.add(host);
    out.push({ title: source.title.trim() || host, url: url.href });
  }
  return out;
}

/** What `filterBlock` needs to know of an answer's sources. */
export function verifiedHrefsOf(sources: readonly SourceLink[] | undefined): VerifiedHrefs | undefined {
  if (!sources?.length) return undefined;
  return {
    keepHrefs: sources.filter((s) => s.kind === 'primary').map((s) => s.url),
    verifiedHrefs: sources.map((s) => s.url),
  };
}

/** Every href the blocks link, for `primaryDestinations`. */
export function linkedHrefs(blocks: readonly Block[]): string[] {
  const out: string[] = [];
  for (const block of blocks)
    for (const inline of blockInlines(block)) if (inline.kind === 'link') out.push(inline.href);
  return out;
}
