// Whether a Direct turn with the own model will make or edit a picture, which earlier photo
// goes with it, and what the picture wait says. Pure: the photo shelf is passed in.
import { askSuggestions } from './suggestions';
import type { ChatImage } from './chat_types';

const pictureNoun = /^(?:pictures?|images?|photos?|illustrations?|drawings?|portraits?|posters?)$/;
const makeVerb = /^(?:draw|paint|sketch|illustrate|generate|create|make|render)$/;
const politeness =
  /^(?:please|now|also|then|and|hey|ok|okay|(?:can|could|would) you|i'd like(?: you)? to|i would like to|i want(?: you)? to|i need(?: you)? to)\b[\s,!.]*/;

function sentencesOf(text: string): string[] {
  const unquoted = text.replace(/"[^"\n]{0,500}"|“[^”\n]{0,500}”/g, ' ');
  return unquoted
    .split(/\n|(?<=[.!?])\s+/)
    .map((s) => s.trim())
    .filter(Boolean);
}

function asksToMakeInSentence(sentence: string): boolean {
  let rest = sentence
    .toLowerCase()
    .replace(/[’]/g, "'")
    .replace(/^[^\p{L}]+/u, '');
  for (let i = 0; i < 4; i++) {
    const match = politeness.exec(rest);
    if (!match) break;
    rest = rest.slice(match[0].length).replace(/^[^\p{L}]+/u, '');
  }
  const words = rest.split(/[^\p{L}'-]+/u).filter(Boolean);
  if (words.length < 2 || !makeVerb.test(words[0])) return false;
  return words.slice(1, 10).some((w) => pictureNoun.test(w));
}

export function asksToMakePicture(text: string): boolean {
  return sentencesOf(String(text ?? '')).some(asksToMakeInSentence);
}

const editAsks: RegExp[] = [
  /\b(?:older|younger|age (?:me|him|her|them|it)|beard|moustache|mustache|facial hair|stubble)\b/,
  /\blose weight\b/,
  /\bwhat (?:do|would) i look like\b/,
  /\bmake (?:\S+ ){1,3}look\b/,
  /\b(?:remove|erase|delete|replace|swap|add|change|recolou?r|restyle|move|brighten|darken|lighten)\b/,
  /\bget rid of\b/,
  /\bput\b.*\b(?:on|into|behind|beside|over|under|around|next to|in front of)\b/,
  /\btake\b(?: \S+){0,4}? (?:out|off|away)\b/,
  /\bgive (?:him|her|them|me|us|it|this|that|the (?:photo|picture|image))\b/,
];

// "How do I make ..." asks about a method, and a closing "make it" carries no edit.
function withoutMakeHowTo(text: string): string {
  return text
    .replace(/\bhow (?:to|do i)\b[^.,;!?\n]*?\bmake\b[^.,;!?\n]*/g, ' ')
    .replace(/\bmake (?:it|this|that|them|one)\s*(?=[.,;!?\n]|$)/g, ' ');
}

export function asksToEditPhoto(text: string): boolean {
  const lower = withoutMakeHowTo(
    String(text ?? '')
      .toLowerCase()
      .replace(/[’]/g, "'"),
  );
  return editAsks.some((pattern) => pattern.test(lower));
}

export function isQuestion(text: string): boolean {
  const trimmed = String(text ?? '').trim();
  return (
    trimmed.endsWith('?') ||
    /^(?:who|what|when|where|why|how|is|are|can|does|do|did|should|could|would)\b/i.test(trimmed)
  );
}

const changeAsk =
  /\b(?:change|replace|swap|add|remove|darker|brighter|warmer|cooler|bigger|smaller|more|less|colou?r|recolou?r|restyle|redo|redraw|regenerate|make (?:it|the|them|this|that)|try again|another (?:one|try|version|image|picture|photo)|don'?t like)\b/;

export function holdsMadePicture(answer: string | undefined): boolean {
  const text = String(answer ?? '');
  return /!\[[^\]]*\]\((?:data:image\/|orvane-made:)/.test(text) || text.trimStart().startsWith('Here it is');
}

export function expectsPicture(
  text: string,
  priorAnswer: string | undefined,
  priorUser: string | undefined,
  withPhoto: boolean,
): boolean {
  if (withPhoto) return asksToEditPhoto(text);
  if (asksToMakePicture(text)) return true;
  if (
    isQuestion(text) ||
    !changeAsk.test(
      String(text ?? '')
        .toLowerCase()
        .replace(/[’]/g, "'"),
    )
  )
    return false;
  return holdsMadePicture(priorAnswer) || asksToMakePicture(priorUser ?? '');
}

// The picture links of a reply. Inline pictures outside their size bounds are no pictures.
const madeLink = /^orvane-made:orvane-made-[0-9a-f]+\.(?:png|jpg)$/;
const inlineLink = /^data:image\/(?:png|jpeg);base64,/;

export function pictureLinkKind(target: string): 'made' | 'inline' | 'web' | undefined {
  if (madeLink.test(target)) return 'made';
  if (inlineLink.test(target)) return target.length >= 30 && target.length <= 6_000_000 ? 'inline' : undefined;
  return /^https:\/\/[^\s]+$/.test(target) ? 'web' : undefined;
}

export function madePictures(answer: string): string[] {
  const out: string[] = [];
  for (const match of String(answer ?? '').matchAll(/!\[Photo\]\(([^)\s]+)\)/g)) {
    const kind = pictureLinkKind(match[1]);
    if (kind === 'made' || kind === 'inline') out.push(match[1]);
  }
  return out;
}

// Only data the attachment packer would accept goes out again; anything else is skipped.
export const shelfDataBounds = { least: 32, most: 4_666_668 };

export function imageOfPicture(target: string): ChatImage | undefined {
  const comma = target.indexOf(',');
  if (comma < 0 || comma > 40) return undefined;
  const mime = /^data:(image\/(?:png|jpeg));base64$/.exec(target.slice(0, comma))?.[1];
  const data = target.slice(comma + 1).replace(/\s+/g, '');
  if (
    !mime ||
    data.length < shelfDataBounds.least ||
    data.length > shelfDataBounds.most ||
    !/^[A-Za-z0-9+/]+=*$/.test(data)
  )
    return undefined;
  return { mime, data };
}

// One message of the history as the reuse rules read it: the wire text of each answer.
export type HistoryEntry = { role: 'user' | 'assistant' | 'system'; content: string };

// The history as the photo rules read it: user messages as shown, answers as sent. Wire and
// display line up once system notes are left out.
export function reuseHistory(thread: {
  wireHistory: readonly HistoryEntry[];
  displayHistory: readonly { content: string }[];
}): HistoryEntry[] {
  return thread.wireHistory
    .filter((m) => m.role !== 'system')
    .map((m, i) => ({
      role: m.role,
      content: m.role === 'user' ? (thread.displayHistory[i]?.content ?? m.content) : m.content,
    }));
}
// The photos remembered for the user message at a display index.
export type PhotosAt = (index: number) => readonly ChatImage[];

export type PhotoSource =
  { kind: 'made'; target: string; image: ChatImage } | { kind: 'sent'; index: number; image: ChatImage };

function lastAnswer(history: readonly HistoryEntry[]): number {
  const last = history.length - 1;
  if (last < 0 || history[last].role !== 'assistant') return -1;
  return /^Orvane won['’]t make/.test(history[last].content.trimStart()) ? -1 : last;
}

function userBefore(history: readonly HistoryEntry[], index: number): number {
  for (let i = index - 1; i >= 0; i--) if (history[i].role === 'user') return i;
  return -1;
}

// The data URL of a picture the store keeps, by its "orvane-made:" target; nothing when the
// store does not have it.
export type MadePictureData = (target: string) => string | undefined;

function lastMadePicture(answer: string, made?: MadePictureData): PhotoSource | undefined {
  const target = madePictures(answer).at(-1);
  const data = target && pictureLinkKind(target) === 'made' ? made?.(target) : target;
  const image = data ? imageOfPicture(data) : undefined;
  return target && image ? { kind: 'made', target, image } : undefined;
}

/** The last made picture of the answer a new turn would reuse, as its "orvane-made:" target. */
export function storedPictureToReuse(history: readonly HistoryEntry[]): string | undefined {
  const answer = lastAnswer(history);
  const target = answer < 0 ? undefined : madePictures(history[answer].content).at(-1);
  return target && pictureLinkKind(target) === 'made' ? target : undefined;
}

function singlePhoto(photosAt: PhotosAt, index: number): PhotoSource | undefined {
  if (index < 0) return undefined;
  const photos = photosAt(index);
  return photos.length === 1 ? { kind: 'sent', index, image: photos[0] } : undefined;
}

const combineAsk =
  /\b(?:combine|merge|blend|put (?:them|both|the two) together)\b|\bfrom the other (?:picture|photo|image)\b/i;

// A photo carried into the turn, which then counts as having it attached.
export function carriedPhoto(
  text: string,
  history: readonly HistoryEntry[],
  photosAt: PhotosAt,
  made?: MadePictureData,
): PhotoSource | undefined {
  const answer = lastAnswer(history);
  if (answer < 0) return undefined;
  const ask = String(text ?? '')
    .replace(/\[FILE:[^\]]*\]/g, ' ')
    .trim();
  if (!asksToEditPhoto(ask) || isQuestion(ask) || asksToMakePicture(ask) || combineAsk.test(ask)) return undefined;
  if (madePictures(history[answer].content).length > 0) return lastMadePicture(history[answer].content, made);
  const user = userBefore(history, answer);
  if (user < 0) return undefined;
  const earlier = history[user].content;
  if (!asksToEditPhoto(earlier) || asksToMakePicture(earlier)) return undefined;
  return singlePhoto(photosAt, user);
}

// An earlier photo offered to the service as the candidate for an edit.
export function candidatePhoto(
  text: string,
  history: readonly HistoryEntry[],
  photosAt: PhotosAt,
  made?: MadePictureData,
): PhotoSource | undefined {
  const answer = lastAnswer(history);
  if (answer < 0 || !String(text ?? '').trim()) return undefined;
  return lastMadePicture(history[answer].content, made) ?? singlePhoto(photosAt, userBefore(history, answer));
}

// Answers that came after the service asked a question about the picture instead of making it.
export type PictureQuestion = { conversationId: string; content: string; suggestions: string[] };
export const pictureQuestionMemory = 8;

export class PictureQuestionLog {
  private entries: PictureQuestion[] = [];

  record(conversationId: string, answer: string): void {
    this.entries = [
      ...this.entries.filter((e) => !(e.conversationId === conversationId && e.content === answer)),
      { conversationId, content: answer, suggestions: askSuggestions(answer) },
    ].slice(-pictureQuestionMemory);
  }

  find(conversationId: string, answer: string): PictureQuestion | undefined {
    return this.entries.find((e) => e.conversationId === conversationId && e.content === answer);
  }

  clear(): void {
    this.entries = [];
  }
}

const sameText = (a: string, b: string) =>
  a.trim().replace(/\s+/g, ' ').toLowerCase() === b.trim().replace(/\s+/g, ' ').toLowerCase();

// A tapped suggestion of a picture-question answer goes with the photo the question was about.
export function suggestionPhoto(
  suggestion: string,
  conversationId: string,
  history: readonly HistoryEntry[],
  photosAt: PhotosAt,
  log: PictureQuestionLog,
): PhotoSource | undefined {
  if (lastAnswer(history) < 0) return undefined;
  for (let i = history.length - 1; i >= 0; i--) {
    if (history[i].role !== 'assistant') continue;
    const question = log.find(conversationId, history[i].content);
    if (!question) return undefined;
    const user = userBefore(history, i);
    if (question.suggestions.some((s) => sameText(s, suggestion))) return singlePhoto(photosAt, user);
    // A picture question without suggestions whose ask had no photo is passed over.
    if (question.suggestions.length > 0 || user < 0 || photosAt(user).length > 0) return undefined;
  }
  return undefined;
}

// The wait shows while a picture is expected and no other answer has begun.
export function pictureWaitShows(expected: boolean, replySoFar: string): boolean {
  const text = replySoFar.trimStart();
  // A reply still spelling out "Here it is" piece by piece keeps the wait.
  return expected && ('Here it is'.startsWith(text) || text.startsWith('Here it is'));
}

/** The catalogue key announced when the picture wait ends. */
export function pictureWaitEndAnnouncement(cancelled: boolean, lastAnswerText: string | undefined): string {
  if (cancelled) return 'picture.wait.stopped';
  return /!\[[^\]]*\]\((?:data:image\/|orvane-made:|https:\/\/)/.test(lastAnswerText ?? '')
    ? 'picture.wait.ready'
    : 'picture.wait.replied';
}
