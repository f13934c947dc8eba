// Cleaning of reply text: reasoning blocks, echoes of attached files, document markers,
// the follow-up block and inline photos.

const photoLine = /^.*!?\[Photo\]\(https:\/\/[^)]*\).*$/;
const sourceLine = /^\s*\[Source\]\(https:\/\/[^)]*\)\s*$/;
const promptInstruction =
  /identify what this document is|do not reprint|no readable text was found|answer with a short summary of what this document is|placeholders in the attached file/i;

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
    .filter((line) => !promptInstruction.test(line))
    .join('\n')
    .trim();
}

export function stripDocumentMarkers(text: string): string {
  return text
    .replace(/\s*\[document-[A-Za-z0-9-]+(?::[^\]]*)?\](?:\([^)]*\))?/g, '')
    .replace(/[ \t]+\n/g, '\n')
    .replace(/[ \t]{2,}/g, ' ');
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
