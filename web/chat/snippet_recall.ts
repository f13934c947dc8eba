// Snippet recall: the best sentence of each earlier Direct chat that shares words with the new
// prompt, as a short brief the own model may use. Pure; the caller loads the documents.
import { cutAtCodePoint } from '../lib/code_points';
import type { WireMessage } from './chat_types';

export const RECALL_QUERY_LIMIT = 240;
export const SNIPPET_LIMIT = 180;
export const SNIPPETS_MAX = 3;
export const SNIPPETS_MAX_CHARS = 900;
export const SENTENCE_LEAST = 12;
export const RECALL_BLOCK_LIMIT = 2_000;

export const RECALL_HEADER =
  'Relevant facts from earlier Open Chats on this device. Use only if they help the next user message. Do not expand placeholders.';
const MEMORY_PREFIX = 'Orvane memory:';

const stopWords = new Set(
  (
    'the a an and or to of in for is are was were be been some good what how can could would should my your this ' +
    'that with on it i me we you they them her his she he any also just about from into have has had do does did ' +
    'will there here not but'
  ).split(' '),
);

export type SnippetDocument = {
  id: string;
  kind?: string;
  conversationMode?: string;
  messages: readonly { role: string; content: string }[];
};

export type SnippetOptions = {
  maxChars?: number;
  maxSnippets?: number;
  excludeId?: string;
  // A project whose memory is its own: only its chats are recalled.
  onlyIds?: readonly string[];
};

export type SnippetResult = { snippets: string[]; brief: string };

const collapse = (text: string): string => text.replace(/\s+/g, ' ').trim();

/** The query's words: lower-case letter runs of three or more, less the stop words. */
export function queryWords(prompt: string): string[] {
  const query = cutAtCodePoint(String(prompt ?? ''), RECALL_QUERY_LIMIT)
    .trim()
    .toLowerCase();
  const words = new Set<string>();
  for (const match of query.matchAll(/[a-zà-ÿ][a-zà-ÿ']{2,}/g)) if (!stopWords.has(match[0])) words.add(match[0]);
  return [...words];
}

const refusal = /orvane won['’]t make/i;
const sensitive =
  /\b(?:nude|nudes|nudity|naked|topless|porn\w*|sex|sexual\w*|sexy|erotic\w*|nsfw|explicit|lingerie|fetish\w*|minor|minors|underage|teen|teens|teenager\w*|preteen\w*)\b/i;
const young = /\b(?:child|children|kid|kids)\b(?!\s+(?:book|story|storybook|picture book)\b)/i;

function blocked(sentence: string): boolean {
  return refusal.test(sentence) || sensitive.test(sentence) || young.test(sentence);
}

function shorten(text: string): string {
  return text.length <= SNIPPET_LIMIT ? text : `${cutAtCodePoint(text, SNIPPET_LIMIT - 1).trim()}…`;
}

function sentencesOf(text: string): string[] {
  const sentences = text
    .split(/(?<=[.!?])\s+|\r?\n/)
    .map(collapse)
    .filter((s) => s.length >= SENTENCE_LEAST);
  if (sentences.length > 0) return sentences;
  const whole = collapse(text);
  return whole ? [shorten(whole)] : [];
}

function score(sentence: string, words: readonly string[]): number {
  const lower = sentence.toLowerCase();
  let sum = 0;
  for (const word of words) if (lower.includes(word)) sum += word.length >= 5 ? 3 : 2;
  if (sum > 0 && /(?:^|[^a-zà-ÿ'])my(?![a-zà-ÿ'])/.test(lower)) sum += 2;
  return sum;
}

function bestSentence(
  document: SnippetDocument,
  words: readonly string[],
): { text: string; score: number } | undefined {
  const text = document.messages
    .filter((m) => m.role === 'user' || m.role === 'assistant')
    .map((m) => m.content)
    .join('\n');
  let best: { text: string; score: number } | undefined;
  for (const sentence of sentencesOf(text)) {
    if (blocked(sentence)) continue;
    const points = score(sentence, words);
    if (points > 0 && (!best || points > best.score)) best = { text: sentence, score: points };
  }
  return best && { text: shorten(best.text), score: best.score };
}

/** The snippets of the other Direct chats for this prompt, and the brief made of them. */
export function openChatSnippets(
  prompt: string,
  documents: readonly SnippetDocument[],
  options: SnippetOptions = {},
): SnippetResult {
  const maxChars = options.maxChars ?? SNIPPETS_MAX_CHARS;
  const maxSnippets = options.maxSnippets ?? SNIPPETS_MAX;
  const words = queryWords(prompt);
  if (words.length === 0) return { snippets: [], brief: '' };
  const found: { text: string; score: number }[] = [];
  for (const document of documents) {
    if ((document.conversationMode ?? 'open_research') !== 'open_research') continue;
    if ((document.kind ?? 'chat') !== 'chat' || document.id === options.excludeId) continue;
    if (options.onlyIds && !options.onlyIds.includes(document.id)) continue;
    const best = bestSentence(document, words);
    if (best) found.push(best);
  }
  found.sort((a, b) => b.score - a.score);
  const snippets: string[] = [];
  let total = 0;
  for (const { text } of found) {
    if (snippets.length >= maxSnippets || total + text.length > maxChars) break;
    snippets.push(text);
    total += text.length;
  }
  return { snippets, brief: snippets.map((s) => `- ${s}`).join('\n') };
}

/** The wire history with the recall block added to the brief note. */
export function mergeSnippetNote(wire: readonly WireMessage[], brief: string): WireMessage[] {
  const copy = wire.map((m) => ({ ...m }));
  if (!brief) return copy;
  const block = cutAtCodePoint(`${RECALL_HEADER}\n\n${brief}`, RECALL_BLOCK_LIMIT);
  const note = copy.findIndex((m) => m.role === 'system' && m.content.startsWith(MEMORY_PREFIX));
  if (note >= 0) {
    copy[note] = { ...copy[note], content: `${copy[note].content}\n\n${block}` };
    return copy;
  }
  return [{ role: 'system', content: `${MEMORY_PREFIX} ${block}` }, ...copy];
}
