// The one way text enters an Office XML part: characters XML 1.0 cannot hold (most controls,
// U+FFFE, U+FFFF, lone surrogates) are dropped and the markup characters escaped. Pure.
const notXml =
  // eslint-disable-next-line no-control-regex -- the controls are what it drops
  /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function xmlText(text: string): string {
  return text
    .replace(notXml, '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

export const XML_HEADER = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
