// Cleaning of an imported message text, and the fenced blocks the import writes. Markup the
// other service drew (HTML, citation markers, private-use glyphs) goes; code fences keep their
// text except for private-use characters. Pure.
import { toWellFormedText } from '../lib/code_points';

export const PICTURE_LINE = "A picture was here. It wasn't imported.";
export const ARTIFACT_LOST_LINE = "An artifact was here. It wasn't imported.";

const privateUse = /[\uE000-\uF8FF]/g;
const droppedBlocks = /<(script|style|iframe|object|embed|svg|template|noscript)\b[^>]*>[\s\S]*?<\/\1\s*>/gi;
const commonTags =
  /<\/?(?:a|abbr|b|br|blockquote|code|del|details|div|em|h[1-6]|hr|i|img|ins|kbd|li|mark|ol|p|pre|q|s|small|span|strong|sub|summary|sup|table|tbody|td|th|thead|tr|u|ul)\b[^>]*>/gi;
const markdownImage = /!\[([^\]]*)\]\(([^)\s]*)(?:\s+"[^"]*")?\)/g;
const referenceImage = /!\[([^\]]*)\]\[([^\]]*)\]/g;
const citeMarkers = /\uE200[^\uE201]{0,200}\uE201/g;
const bracketCites = /【[^】]{0,80}】/g;

function cleanImage(alt: string, url: string): string {
  if (/^data:/i.test(url)) return PICTURE_LINE;
  if (/^https?:\/\//i.test(url)) return `[${alt}](${url})`;
  return alt || 'image';
}

function cleanProse(text: string): string {
  return text
    .replace(citeMarkers, '')
    .replace(bracketCites, '')
    .replace(droppedBlocks, '')
    .replace(markdownImage, (_m, alt: string, url: string) => cleanImage(alt, url))
    .replace(referenceImage, (_m, alt: string, ref: string) => `[${alt}][${ref}]`)
    .replace(commonTags, '')
    .replace(privateUse, '');
}

const fenceOpen = /^ {0,3}(`{3,}|~{3,})/;

/** The text cleaned for keeping: markup outside fences removed, spacing tidied, trimmed. */
export function cleanMessageText(raw: string): string {
  // A lone surrogate from an escape in the export would fail the record's seal.
  const lines = toWellFormedText(raw).replace(/\r\n?/g, '\n').replace(/\0/g, '').split('\n');
  const out: string[] = [];
  let prose: string[] = [];
  let fence: { char: string; length: number } | null = null;
  const flushProse = () => {
    if (prose.length) out.push(cleanProse(prose.join('\n')));
    prose = [];
  };
  for (const line of lines) {
    if (fence) {
      const close = /^ {0,3}(`{3,}|~{3,})\s*$/.exec(line);
      out.push(line.replace(privateUse, ''));
      if (close && close[1][0] === fence.char && close[1].length >= fence.length) fence = null;
      continue;
    }
    const open = fenceOpen.exec(line);
    if (open) {
      flushProse();
      fence = { char: open[1][0], length: open[1].length };
      out.push(line.replace(privateUse, ''));
      continue;
    }
    prose.push(line);
  }
  flushProse();
  return out
    .join('\n')
    .replace(/[ \t]+\n/g, '\n')
    .replace(/\n{4,}/g, '\n\n\n')
    .trim();
}

/** A fenced block: three backticks, more when the code holds that many; a short plain language. */
export function fencedBlock(code: string, language?: string): string {
  let longest = 0;
  for (const run of code.match(/`{3,}/g) ?? []) longest = Math.max(longest, run.length);
  const ticks = '`'.repeat(Math.max(3, longest + 1));
  const lang = language && /^[A-Za-z0-9_+#.-]{1,24}$/.test(language) && language !== 'unknown' ? language : '';
  return `${ticks}${lang}\n${code}\n${ticks}`;
}
