// Cleaning of reply text: reasoning blocks, echoes of attached files, document markers,
// the follow-up block and inline photos.

const photoLine = /^.*!?\[Photo\]\(https:\/\/[^)]*\).*$/;
const sourceLine = /^\s*\[Source\]\(https:\/\/[^)]*\)\s*$/;
const promptInstruction =
  /identify what this document is|do not reprint|no readable text was found|answer with a short summary of what this document is|placeholders in the attached file/i;

/** A line of the prompt's own instructions, which an answer may echo and the screen drops. */
export function isPromptInstruction(line: string): boolean {
  return promptInstruction.test(line);
}

export function stripReasoning(text: string): string {
  return text.replace(/<think>[\s\S]*?<\/think>/g, '').replace(/<think>[\s\S]*$/, '');
}

export function stripAttachmentEcho(text: string): string {
  let out = text;
  if (/Attached file:|Attached image:/.test(out)) {
    const cut = out.search(/\n(?:Attached file:|Attached image:)/);
    if (cut >= 0) out = out.slice(0, cut);
    else if (/^(?:Attached file:|Attached image:)/.test(out)) out = '';
  }
  return out
    .split('\n')
    .filter((line) => !isPromptInstruction(line))
    .join('\n')
    .trim();
}

const documentMarker = /\s*\[document-[A-Za-z0-9-]+(?::[^\]]*)?\](?:\([^)]*\))?/g;

// Only a line a marker came out of is tidied: elsewhere a run of blanks is the answer's own
// (code indentation, nested lists, aligned tables), and its leading indentation stays too.
function tidyLine(line: string): string {
  const [, lead, rest] = /^([ \t]*)(.*)$/s.exec(line)!;
  const body = rest.replace(/[ \t]{2,}/g, ' ').replace(/[ \t]+$/, '');
  return body ? lead + body : '';
}

/**
 * The text without its blank first and last lines and trailing blanks: the first line's own
 * indentation stays, as an answer that opens with indented code or a nested item needs it.
 */
export function trimBlankEdges(text: string): string {
  return text.replace(/^(?:[ \t]*\r?\n)+/, '').trimEnd();
}

export function stripDocumentMarkers(text: string): string {
  const touched = new Set<number>();
  let out = '';
  let from = 0;
  let line = 0;
  for (const match of text.matchAll(documentMarker)) {
    const kept = text.slice(from, match.index);
    for (let k = kept.indexOf('\n'); k >= 0; k = kept.indexOf('\n', k + 1)) line++;
    out += kept;
    touched.add(line);
    from = match.index + match[0].length;
  }
  if (!touched.size) return text;
  out += text.slice(from);
  return out
    .split('\n')
    .map((l, k) => (touched.has(k) ? tidyLine(l) : l))
    .join('\n');
}

function photoLines(text: string): string[] {
  const lines = text.split('\n');
  const out: string[] = [];
  for (let i = 0; i < lines.length; i++) {
    if (!photoLine.test(lines[i])) continue;
    if (i + 1 < lines.length && sourceLine.test(lines[i + 1])) {
      out.push(`${lines[i]}\n${lines[i + 1]}`);
      i++;
    } else out.push(lines[i]);
  }
  return out;
}

function restorePhotoLines(original: string, cleaned: string): string {
  const lost = photoLines(original).filter((line) => !cleaned.includes(line));
  const body = cleaned.trim();
  return (lost.length ? `${body}${body ? '\n\n' : ''}${lost.join('\n')}` : body).trim();
}

export function removeFollowUpBlock(text: string): string {
  const match = /(^|\n)[ \t]*::(?:fork|ask)[^\n]*(\n[\s\S]*)?$/.exec(text);
  return match ? text.slice(0, match.index) : text;
}

export function cleanReplyText(text: string): string {
  return restorePhotoLines(text, stripDocumentMarkers(stripAttachmentEcho(stripReasoning(text))));
}

export function cleanReplyForWire(text: string): string {
  return restorePhotoLines(text, removeFollowUpBlock(stripDocumentMarkers(stripAttachmentEcho(stripReasoning(text)))));
}

export function stripInlinePhotos(text: string): string {
  let out = text;
  const inline = /!?\[[^\]]*\]\((?:data:image\/(?:png|jpeg);base64,|orvane-made:)[^)]*\)/;
  for (let i = 0; i < 4 && inline.test(out); i++) out = out.replace(inline, '');
  return out.replace(/\n{3,}/g, '\n\n').trim();
}
