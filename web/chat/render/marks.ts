// Citation marks and source words: the noise a model leaves where it cited a search result.

export const sourceWords = [
  'source',
  'sources',
  'src',
  'ref',
  'refs',
  'cite',
  'citation',
  'citations',
  'quelle',
  'quellen',
  'fuente',
  'fuentes',
  'fonte',
  'fonti',
  'bron',
  'bronnen',
  'réf',
  'référence',
  'références',
  'turn',
  'search',
  'evidence',
  'excerpt',
  'excerpts',
];

const word = `(?:${sourceWords.join('|')})`;
const numbers = String.raw`\d+(?:\s*[-,;:]\s*\d+)*`;
const labelPatterns = [
  new RegExp(String.raw`^(?:search[\s_-]*(?:evidence|results|notes|excerpts)|${word})[\s:#_-]*${numbers}$`, 'iu'),
  /^turn\d+[a-z]+\d+$/i,
  new RegExp(String.raw`^[\p{L}\d]+(?:_[\p{L}\d]+)*_${word}[\s_-]*(?:${numbers})?$`, 'iu'),
  new RegExp(String.raw`^${word}(?:_[\p{L}\d]+)+[\s_-]*(?:${numbers})?$`, 'iu'),
];
const onlyWords = new RegExp(String.raw`^${word}(?:[\s,;/&]+${word})*$`, 'iu');

/** A citation label such as "source 3", "turn0search1" or "web_search2". */
export function isCitationLabel(text: string): boolean {
  const t = text.trim();
  return labelPatterns.some((p) => p.test(t));
}

/** A label made only of source words: dropped only where punctuation or the end follows. */
export function isSourceWordsLabel(text: string): boolean {
  return onlyWords.test(text.trim());
}

/** The start of a citation mark still being written: "3", "3†sou", "sour", "turn0". */
export function startsCitation(text: string): boolean {
  const t = text.trim().toLowerCase();
  if (t.includes('†') || /^\d+(?::\d+)*$/.test(t) || /^turn\d/.test(t) || isCitationLabel(t)) return true;
  return t.length > 0 && sourceWords.some((w) => w.startsWith(t));
}

const linkSourceWords = new Set([
  'source',
  'sources',
  'quelle',
  'quellen',
  'bron',
  'bronnen',
  'fuente',
  'fuentes',
  'fonte',
  'fontes',
  'read more',
  'learn more',
  'find out more',
  'click here',
  'tap here',
  'see here',
  'see more',
  'more here',
  'full story',
  'full article',
  'full report',
  'continue reading',
  'en savoir plus',
  'lire la suite',
  'weiterlesen',
  'mehr dazu',
  'lees meer',
  'leer más',
  'leggi di più',
  'here',
  'hier',
  'ici',
  'aquí',
  'qui',
  'link',
  'lien',
  'enlace',
  'via',
  'ref',
  'refs',
  'cite',
  'citation',
]);

/** Link text that only says "source" or "read more", or nothing at all once punctuation goes. */
export function isSourceLinkText(text: string): boolean {
  const bare = text
    .toLowerCase()
    .replace(/[\p{P}\p{S}]+/gu, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return bare === '' || linkSourceWords.has(bare);
}

/** A heading that only names the sources. */
export function isSourceHeading(text: string): boolean {
  const bare = text
    .toLowerCase()
    .replace(/[\p{P}\p{S}]+/gu, ' ')
    .trim();
  return bare !== '' && new RegExp(`^${word}$`, 'iu').test(bare);
}
