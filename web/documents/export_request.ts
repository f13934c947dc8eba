// Whether the user's ask wanted a file and which (English, Dutch, German, French, Spanish and
// Italian phrasing), the reply cleaned of the model's remarks about files it cannot make, and
// the names of exported files. Pure.
import { cutAtCodePoint } from '../lib/code_points';
import { hasExportTable } from './table_rows';

export type ExportKind = 'pdf' | 'docx' | 'xlsx' | 'pptx';

const END = '(?![a-z0-9_])';
const FORMAT =
  '(?:pdf|docx|word(?:[\\s-]+(?:document|doc|file))?|doc|excel(?:[\\s-](?:file|sheet|bestand|datei|workbook))?|xlsx|csv|google\\s+sheets?|spreadsheet|powerpoint|pptx|keynote(?!\\s+(?:speech|address|talk|speaker|lecture))|google\\s+slides|slide[\\s-]?deck|pitch[\\s-]?deck)' +
  END;
const PRESENTATION =
  "(?:slides|presentation|presentatie|pr[äa]sentation|présentation|presentaci[óo]n|presentazione|præsentation|presentasjon|prezentacja|prezentację|prezentacji|apresenta[cç][ãa]o|dia's|folien|diapositives|diapositive|diapositivas)" +
  END;
const ARTICLE = '(?:(?:a|an)\\s+)?';

const refersToAttachment =
  /\b(?:attached|attachment|uploaded|i sent)\b|\bthis (?:pdf|document|word doc|word document|presentation|powerpoint|slide deck) (?:says|said|say|about)\b|\bthe (?:pdf|word document|presentation|slides|powerpoint) i\b/;
const howToConvert = /\bhow (?:do|can|to)\b.{0,40}?\bconvert/;
const comparesFormats =
  /\b(?:pdf|word|excel|powerpoint|keynote|google slides)\s*,?\s*(?:better|vs\.?|versus|or)(?![a-z])/;
const howDoI = /^how (?:do|can|should) i\b(.*)$/;
const printWish =
  /\bmake it printable\b|\bprint[- ]friendly\b|\bprintable (?:version|copy|checklist|sheet)\b|\bi (?:want|need) to print (?:this|it)\b|\b(?:one-pager|one pager|handout|worksheet|checklist) i can print\b/;
const intoWord = new RegExp(`\\binto\\s+${ARTICLE}(${FORMAT}|${PRESENTATION})`, 'g');
const actionWord =
  /\b(?:save|export|download|convert|turn|send|give|get|make|create|generate|put|write|share|zet|zetten|sla|speichern|exporte|exporter|descarg|descárg|scaric|guarda|bewaar|opslaan|maak|erstell|crea|haz)/;
const actionPatterns = [
  new RegExp(`\\b(?:into|as|in|to)\\s+${ARTICLE}(${FORMAT})`, 'g'),
  new RegExp(`\\b(?:downloadable|printable|editable)\\s+(${FORMAT})`, 'g'),
  new RegExp(`(?:^|[^a-z0-9_])${ARTICLE}(${FORMAT})\\s+(?:version|copy|download)`, 'g'),
  new RegExp(`\\b(?:als|en|como|come)\\s+(?:(?:een|un|una)\\s+)?(${FORMAT})`, 'g'),
  new RegExp(`\\b(?:a|an|een|ein|eine|einen|un|une|una)\\s+(${FORMAT})`, 'g'),
];
const asPresentation = new RegExp(`\\b(?:as|als|come|como)\\s+(?:(?:a|an|een|ein|eine|un|una)\\s+)?${PRESENTATION}`);
const makingVerb =
  '(?:make|create|generate|build|prepare|draft|design|write|put together|maak|maken|erstell[a-z]*|mach|mache|crée|créer|créez|cree|creer|creez|fais|faites|prépare|prepare|crea|creare|haz|hazme|hacer|prepara|fammi|genera)(?:-(?:moi|me|mi))?';
const STOP = '(?:of|from|about|on|for|in|over|van|von|de|di|sur|sobre)';
const makePresentation = new RegExp(
  `(?:^|[^a-z0-9_])${makingVerb}(?:\\s+(?:me|us|er|mir|moi|mi))?(?:\\s+(?:a|an|een|ein|eine|une|un|una|some))?(?:\\s+(?!${STOP}${END})\\S+){0,3}?\\s+${PRESENTATION}`,
);

export function kindOfWord(word: string): ExportKind | null {
  const w = word.toLowerCase();
  if (
    /^(?:powerpoint|pptx|keynote|google\s+slides|slide|pitch|presenta|präsenta|præsenta|présenta|prezenta|apresenta|dia's|folien|diapositiv)/.test(
      w,
    )
  )
    return 'pptx';
  if (w.startsWith('pdf')) return 'pdf';
  if (w.startsWith('word') || w.startsWith('docx') || w === 'doc') return 'docx';
  if (/^(?:excel|xlsx|csv|google|spreadsheet)/.test(w)) return 'xlsx';
  return null;
}

function firstKind(pattern: RegExp, text: string): ExportKind | null {
  for (const match of text.matchAll(pattern)) {
    const kind = kindOfWord(match[1]);
    if (kind) return kind;
  }
  return null;
}

export function detectExportRequest(text: string): ExportKind | null {
  const ask = text.trim().toLowerCase().replace(/’/g, "'");
  if (!ask) return null;
  if (refersToAttachment.test(ask) || howToConvert.test(ask) || comparesFormats.test(ask)) return null;
  const how = howDoI.exec(ask);
  if (how && !/\b(?:this|that|it|my)\b/.test(how[1])) return null;
  if (printWish.test(ask)) return 'pdf';
  const into = firstKind(intoWord, ask);
  if (into) return into;
  if (actionWord.test(ask)) {
    for (const pattern of actionPatterns) {
      const kind = firstKind(pattern, ask);
      if (kind) return kind;
    }
    if (asPresentation.test(ask)) return 'pptx';
  }
  if (makePresentation.test(ask)) return 'pptx';
  return null;
}

const fileWords = /\b(?:pdf|docx|word|document|file|pptx|powerpoint|slides?)\b/;
const refusal =
  /\b(?:can't|cant|cannot|unable to|not able to|won't|wont)\b(?:\s+\S+){0,4}?\s+(?:generate|export|send|create|attach|make|produce)\b/;
const copyOffer = /\b(?:copy|format|word processor|online tool)\b/;
const hereIs = /\b(?:here's|heres|here is|i can provide)\b/;
const copyThis = /\b(?:copy this|copy it|format it into|word processor|online tool)\b/;
const emptyLink = /\[[^\]]*\]\(\s*#?\s*\)/;
const madeAs =
  /\b(?:formatted|created|prepared|generated|made)\b.{0,60}?\b(?:downloadable|file|document|pdf|docx|pptx|powerpoint|presentation)\b/;
const askToClick =
  /\b(?:click|tap)\b.{0,48}?\b(?:link|below|file|download)|\bplease (?:click|tap|download)\b|\bdownload the (?:file|pdf|document)\b|\bdownloadable\b/;
const offersMore = /\b(?:let me know|if you'd like|if you would like|need any additional)\b/;
const moreAbout = /\b(?:different format|another format|additional information|included in the document)\b/;

export function isFileChatter(block: string): boolean {
  const b = block.toLowerCase().replace(/’/g, "'").replace(/\s+/g, ' ');
  if (fileWords.test(b) && (refusal.test(b) || (copyOffer.test(b) && hereIs.test(b)))) return true;
  if (copyThis.test(b) && /\b(?:pdf|docx|word|document)\b/.test(b)) return true;
  if (emptyLink.test(b)) return true;
  if (/\b(?:pdf|docx|word|pptx|powerpoint)\b/.test(b) && madeAs.test(b) && askToClick.test(b)) return true;
  return offersMore.test(b) && moreAbout.test(b);
}

function textBlocks(text: string): string[] {
  const blocks: string[] = [];
  let current: string[] = [];
  const end = () => {
    const block = current.join('\n').trim();
    if (block) blocks.push(block);
    current = [];
  };
  for (const line of text.replace(/\r\n?/g, '\n').split('\n')) {
    if (line.trim() === '' || /^\s*-{2,}\s*$/.test(line)) end();
    else current.push(line);
  }
  end();
  return blocks;
}

export function cleanExportText(text: string): string {
  const blocks = textBlocks(text);
  if (blocks.length > 0) {
    const first = blocks[0];
    const here = first.toLowerCase().search(/here(?:'s|’s| is)/);
    const colon = here >= 0 ? first.indexOf(':', here) : -1;
    if (colon >= 0 && colon - here <= 120 && isFileChatter(first.slice(0, colon + 1))) {
      const after = first.slice(colon + 1).trim();
      if (after) blocks[0] = after;
      else blocks.shift();
    }
  }
  while (blocks.length > 0 && isFileChatter(blocks[0])) blocks.shift();
  while (blocks.length > 0 && isFileChatter(blocks[blocks.length - 1])) blocks.pop();
  return blocks.join('\n\n').trim();
}

const nameWords =
  /\b(?:summarize|summary|summarise|into|a|an|the|as|to|save|export|download|please|pdf|word|docx|document|file|make|create|write|put|powerpoint|pptx|slide|slides|deck|presentation)\b/gi;

export function cardName(ask: string, kind: ExportKind): string {
  const stem = cutAtCodePoint(
    ask
      .replace(nameWords, ' ')
      .replace(/[^A-Za-z0-9]+/g, '-')
      .replace(/-+/g, '-')
      .replace(/^-+|-+$/g, ''),
    48,
  );
  return `${stem || 'Orvane-reply'}.${kind}`;
}

export function finalName(name: string | undefined, extension: string): string {
  const given = name ?? `orvane-reply.${extension}`;
  const last = given.slice(Math.max(given.lastIndexOf('/'), given.lastIndexOf('\\')) + 1);
  const stem = last
    .replace(/[^\p{L}\p{N}_.-]+/gu, '-')
    .replace(/\.[A-Za-z0-9]+$/, '')
    .replace(/^[.-]+/, '');
  return stem ? `${stem}.${extension}` : `orvane-reply.${extension}`;
}

export function exportFormatsFor(text: string): ExportKind[] {
  if (!text.trim()) return [];
  return hasExportTable(text) ? ['pdf', 'docx', 'xlsx', 'pptx'] : ['pdf', 'docx', 'pptx'];
}

/** The text a reply hands to the writer: with a file asked for, its cleaned text, or the earlier reply's. */
export function replyExportText(ask: string, reply: string, previous: string | undefined): string {
  if (!detectExportRequest(ask)) return reply;
  return cleanExportText(reply) || (previous ? cleanExportText(previous) || previous.trim() : '');
}

/** The composer's export: the export text of the latest reply that has one, or null. */
export function latestExportText(messages: readonly { role: 'user' | 'assistant'; content: string }[]): string | null {
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    if (messages[i].role !== 'assistant') continue;
    const ask = messages.slice(0, i).findLast((m) => m.role === 'user')?.content ?? '';
    const previous = messages.slice(0, i).findLast((m) => m.role === 'assistant')?.content;
    const plainAsk = ask.replace(/\[FILE:[^\]]*\]/g, ' ').replace(/\s+/g, ' ');
    const text = replyExportText(plainAsk, messages[i].content, previous).trim();
    if (text) return text;
  }
  return null;
}
