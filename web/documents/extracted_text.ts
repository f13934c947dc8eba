// Tidying text taken out of a PDF: words broken at line ends, letter-spaced and split-accent
// words joined, runs of space squeezed, page by page. Pure.

/** Pages of PDF text stand apart by a line feed, a form feed and a line feed. */
export const PAGE_SEPARATOR = '\n\f\n';

// The rules that begin with a run (of letters, of white space) start only where such a run
// starts: tried from inside a long run with nothing after it, each would scan the rest of the
// run again, and a page of one run took minutes.
const letters = 'A-Za-z\\u00C0-\\u00FF';
const brokenWord = new RegExp(`(?<![${letters}])([${letters}]+)-[ \\t]*\\r?\\n[ \\t]*([${letters}]+)`, 'g');
const capital = /^[A-Z\u00C0-\u00DC]/;
const aroundApostrophe = /(?<![ \t\n\r])[ \t\n\r]*'[ \t\n\r]*/g;
const letterSpaced = new RegExp(`\\b([${letters}])\\s+([${letters}])\\s+([${letters}]{3,})`, 'g');
const splitAccent = new RegExp(`\\b([${letters}])\\s+([àèéêëìíîïòóôùúûç])\\s*([A-Za-z\\u00E0-\\u00FF]{2,})`, 'g');

function cleanPage(page: string): string {
  return page
    .replace(brokenWord, (_, first: string, second: string) =>
      first.length < 3 || capital.test(second) ? `${first}-${second}` : first + second,
    )
    .replace(aroundApostrophe, "'")
    .replace(letterSpaced, '$1$2$3')
    .replace(splitAccent, '$1$2$3')
    .replace(/[ \t]{2,}/g, ' ')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

export function cleanupExtractedText(text: string): string {
  if (!text.includes('\f')) return cleanPage(text);
  return text
    .split('\f')
    .map(cleanPage)
    .filter((page) => page !== '')
    .join(PAGE_SEPARATOR);
}
