// Formatting a reply by the service's writing hint, and repairing a clipped ending.
import type { WritingHint } from './chat_types';
import { accuracyFooters as footers, removeRecap } from './recap';

function splitFollowUp(text: string): [string, string] {
  const match = /(^|\n)(::(?:ask|fork)[^\n]*(?:\n[\s\S]*)?)$/.exec(text);
  if (!match) return [text, ''];
  return [text.slice(0, match.index + match[1].length), match[2]];
}

function formatLine(line: string, hint: WritingHint): string {
  let out = line.replace(/[ \t]+([.,])/g, '$1');
  if ((hint.locale ?? '').toLowerCase().split('-')[0] === 'en') {
    out = out.replace(/(\d)\s?—\s?(\d)/g, '$1-$2').replace(/(?!^)\s?—\s?/g, ', ');
  }
  if (hint.shape === 'prose') out = out.replace(/\*\*([^*]+)\*\*/g, '$1');
  return out.replace(/\s+$/, '');
}

export function formatByWritingHint(text: string, hint: WritingHint | undefined, final: boolean): string {
  if (!hint || hint.client !== true) return text;
  const [body, followUp] = splitFollowUp(text);
  const lines = body.replace(/\s+$/, '').split('\n');
  const out: string[] = [];
  let fenced = false;
  for (const line of lines) {
    if (/^ {0,3}(```|~~~)/.test(line)) {
      fenced = !fenced;
      out.push(line);
      continue;
    }
    if (fenced || line.startsWith('|')) {
      out.push(line);
      continue;
    }
    if (line.trim() === '') {
      if (out.length && out[out.length - 1] !== '') out.push('');
      continue;
    }
    if (hint.shape === 'prose') {
      if (/^#{1,6}\s/.test(line) || /^\s*([-*_]\s?){3,}\s*$/.test(line) || /^\s*\*\*[^*]+\*\*:?\s*$/.test(line)) {
        if (out.length && out[out.length - 1] !== '') out.push('');
        continue;
      }
      const label =
        /^\s*(?:[-*•]\s+|\d+[.)]\s+)?\*\*([^*]{1,80}?[:.])\*\*\s*(\S.*)$/.exec(line) ??
        /^\s*(?:[-*•]\s+|\d+[.)]\s+)?\*\*([^*]{1,80}?)\*\*([:.])\s*(\S.*)$/.exec(line);
      if (label) {
        const name = label.length === 4 ? label[1] + label[2] : label[1];
        const rest = label.length === 4 ? label[3] : label[2];
        if (out.length && out[out.length - 1] !== '') out.push('');
        const words = name.replace(/[:.]$/, '').match(/\p{L}{4,}/gu) ?? [];
        const covered = words.length > 0 && words.every((w) => rest.toLowerCase().includes(w.toLowerCase()));
        const sentence = rest.split(/\s+/).length >= 6 && /[.!?…)"»”]$/.test(rest);
        const textOnly = !/\d/.test(name) && (covered || sentence);
        out.push(
          formatLine(
            textOnly ? rest.charAt(0).toUpperCase() + rest.slice(1) : `${name.replace(/[:.]$/, '')}: ${rest}`,
            hint,
          ),
        );
        out.push('');
        continue;
      }
    }
    out.push(formatLine(line, hint));
  }
  while (out.length && out[0] === '') out.shift();
  while (out.length && out[out.length - 1] === '') out.pop();
  let result = out.join('\n');
  if (final) result = removeRecap(result.replace(/\n{3,}/g, '\n\n'));
  return followUp ? `${result}\n\n${followUp}` : result;
}

const abbreviations = new Set([
  'dr',
  'mr',
  'mrs',
  'ms',
  'prof',
  'sr',
  'jr',
  'vs',
  'etc',
  'inc',
  'ltd',
  'no',
  'vol',
  'fig',
  'st',
  'approx',
  'est',
  'u.s',
  'e.g',
  'i.e',
  'jan',
  'feb',
  'mar',
  'apr',
  'jun',
  'jul',
  'aug',
  'sep',
  'sept',
  'oct',
  'nov',
  'dec',
]);

function lastSentenceEnd(line: string): number {
  for (let i = line.length - 1; i >= 0; i--) {
    const c = line[i];
    if (c !== '.' && c !== '!' && c !== '?' && c !== '…') continue;
    if (i + 1 < line.length && !/\s/.test(line[i + 1])) continue;
    if (c === '.') {
      const word = /([A-Za-z.]+)$/.exec(line.slice(0, i))?.[1]?.toLowerCase() ?? '';
      if (abbreviations.has(word)) continue;
      if (/^(?:|.*[.!?]\s+)\d+$/.test(line.slice(0, i))) continue;
    }
    return i + 1;
  }
  return -1;
}

export function repairClippedEnding(text: string): string {
  let body = text.replace(/\s+$/, '');
  const closing: string[] = [];
  const followAt = body.search(/(^|\n)::(?:fork|ask)/);
  if (followAt >= 0) {
    closing.unshift(body.slice(followAt).trim());
    body = body.slice(0, followAt).replace(/\s+$/, '');
  }
  for (const footer of footers) {
    if (body.endsWith(footer)) {
      closing.unshift(footer);
      body = body.slice(0, -footer.length).replace(/\s+$/, '');
      break;
    }
  }
  const photo = /!\[Photo\]\(data:image\/(?:png|jpeg);base64,[^)]*\)(?![\s\S]*!\[Photo\]\()/.exec(body);
  let photoText = '';
  if (photo) {
    photoText = photo[0];
    body = (body.slice(0, photo.index) + body.slice(photo.index + photo[0].length)).replace(/\s+$/, '');
  }
  if (!/[.!?…]["'”’)\]]*$/.test(body)) {
    const lines = body.split('\n');
    const last = lines[lines.length - 1];
    const end = lastSentenceEnd(last);
    if (end > 0) lines[lines.length - 1] = last.slice(0, end);
    else if (lines.length > 1 && !/^\s*([-*•]|\d+[.)]|#|\|)/.test(last)) lines.pop();
    body = lines.join('\n').replace(/\s+$/, '');
  }
  return [body, photoText, ...closing].filter(Boolean).join('\n\n');
}
