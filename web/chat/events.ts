// Reader of the chat answer's event stream. Its line rules are the service's own (not the
// standard server-sent events algorithm): an event name holds until an empty line, and every
// data line is handled on its own.
import { ChatHttpError, ChatPlanError, errorForStreamEvent } from './errors';
import { cutAtCodePoint } from '../lib/code_points';
import { parseEgress } from '../kloak/index';
import type {
  ChatCallbacks,
  ChatDone,
  EventReaders,
  SourceLink,
  StatusPhase,
  WebImage,
  WritingHint,
} from './chat_types';

// Longest line the reader holds; an inline photo of 6,000,000 characters fits with room.
export const maxEventLineLength = 8 * 1024 * 1024;

const isHttps = (value: unknown): value is string => typeof value === 'string' && value.startsWith('https://');

export function parseSourceList(value: unknown): SourceLink[] {
  if (!Array.isArray(value)) return [];
  const out: SourceLink[] = [];
  const seen = new Set<string>();
  for (const entry of value) {
    if (out.length >= 8) break;
    if (typeof entry !== 'object' || entry === null) continue;
    const { title, url, kind } = entry as Record<string, unknown>;
    if (typeof title !== 'string' || !isHttps(url) || seen.has(url)) continue;
    seen.add(url);
    const link: SourceLink = { title: cutAtCodePoint(title, 120), url };
    if (kind === 'primary' || kind === 'photo') link.kind = kind;
    out.push(link);
  }
  return out;
}

function hostKey(url: string): string | undefined {
  try {
    return new URL(url).hostname.toLowerCase().replace(/^www\./, '');
  } catch {
    return undefined;
  }
}

export function mergeSources(sources: SourceLink[], primary: SourceLink[]): SourceLink[] {
  const wanted = primary.length > 0 ? primary : sources.filter((s) => s.kind === 'primary');
  const preferred: SourceLink[] = [];
  const hosts = new Set<string>();
  for (const entry of wanted) {
    const host = hostKey(entry.url);
    if (host === undefined || hosts.has(host)) continue;
    hosts.add(host);
    preferred.push(entry);
  }
  if (preferred.length === 0) return sources;
  const preferredUrls = new Set(preferred.map((s) => s.url));
  const marked = sources.map((s): SourceLink => {
    if (preferredUrls.has(s.url)) return { ...s, kind: 'primary' };
    if (s.kind === 'primary') return { title: s.title, url: s.url };
    return s;
  });
  const present = new Set(sources.map((s) => s.url));
  const missing = preferred.filter((s) => !present.has(s.url)).map((s): SourceLink => ({ ...s, kind: 'primary' }));
  return [...missing, ...marked].slice(0, 8);
}

export function parseImages(value: unknown): WebImage[] {
  if (!Array.isArray(value)) return [];
  const out: WebImage[] = [];
  const seen = new Set<string>();
  for (const entry of value) {
    if (out.length >= 7) break;
    if (typeof entry !== 'object' || entry === null) continue;
    const { original, thumbnail, source, link } = entry as Record<string, unknown>;
    if (!isHttps(original) || seen.has(original)) continue;
    seen.add(original);
    const image: WebImage = { original, thumbnail: isHttps(thumbnail) ? thumbnail : original };
    if (typeof source === 'string' && source.trim()) image.source = cutAtCodePoint(source.trim(), 80);
    if (isHttps(link)) image.link = link;
    out.push(image);
  }
  return out;
}

export function parseWritingHint(value: unknown): WritingHint | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const { shape, client, locale } = value as Record<string, unknown>;
  if (shape !== 'prose' && shape !== 'list') return undefined;
  return { shape, client: client === true, locale: typeof locale === 'string' && locale.length <= 35 ? locale : null };
}

export function parseDone(
  value: Record<string, unknown>,
  readers: EventReaders = {},
): {
  done?: ChatDone;
  sources: SourceLink[];
  images: WebImage[];
} {
  const sources = mergeSources(parseSourceList(value.sources), parseSourceList(value.primary));
  const images = parseImages(value.images);
  const done: ChatDone = { contextClipped: value.context_clipped === true, replyClipped: value.reply_clipped === true };
  if (value.fork_ok === true) done.forkOk = true;
  const offer = readers.readScheduleOffer?.(value.schedule_offer);
  if (offer) done.scheduleOffer = offer;
  const egress = parseEgress(value.egress);
  if (egress) done.egress = egress;
  const report = done.contextClipped || done.replyClipped || done.forkOk || done.scheduleOffer || done.egress;
  return { done: report ? done : undefined, sources, images };
}

function parseJson(data: string): unknown {
  try {
    return JSON.parse(data.trim());
  } catch {
    return undefined;
  }
}

const statusPhases = new Set(['thinking', 'searching', 'forming']);

type LineState = { event: string };

// Handles one line; returns a text piece to yield, or nothing.
function handleLine(line: string, state: LineState, callbacks: ChatCallbacks & EventReaders): string | undefined {
  if (line.endsWith('\r')) line = line.slice(0, -1);
  if (line === '') {
    state.event = '';
    return undefined;
  }
  if (line.startsWith('event:')) {
    state.event = line.slice(6).trim();
    return undefined;
  }
  if (!line.startsWith('data:')) return undefined;
  let data = line.slice(5);
  if (data.startsWith(' ')) data = data.slice(1);
  switch (state.event) {
    case 'error':
      throw errorForStreamEvent(data);
    case 'status': {
      const value = parseJson(data) as Record<string, unknown> | undefined;
      if (!value || typeof value !== 'object') return undefined;
      try {
        if (typeof value.phase === 'string' && statusPhases.has(value.phase)) {
          const caption =
            typeof value.caption === 'string' && value.caption.trim()
              ? cutAtCodePoint(value.caption.trim(), 120)
              : undefined;
          callbacks.onStatus?.(value.phase as StatusPhase, caption);
        } else if (value.phase === 'picture') callbacks.onPicture?.('picture');
        else if (value.phase === 'picture_question') callbacks.onPicture?.('question');
      } catch {
        /* a failing callback costs only this event */
      }
      return undefined;
    }
    case 'writing': {
      const hint = parseWritingHint(parseJson(data));
      try {
        if (hint) callbacks.onWriting?.(hint);
      } catch {
        /* contained */
      }
      return undefined;
    }
    case 'done': {
      const value = parseJson(data);
      if (!value || typeof value !== 'object' || Array.isArray(value)) return undefined;
      try {
        const { done, sources, images } = parseDone(value as Record<string, unknown>, callbacks);
        if (sources.length > 0) callbacks.onSources?.(sources);
        if (images.length > 0) callbacks.onImages?.(images);
        if (done) callbacks.onDone?.(done);
      } catch {
        /* contained */
      }
      return undefined;
    }
    case '':
    case 'delta':
    case 'message': {
      if (data.trim() === '[DONE]' || data.trim() === '') return undefined;
      const value = parseJson(data) as { choices?: { delta?: { content?: unknown }; text?: unknown }[] } | undefined;
      const choice = Array.isArray(value?.choices) ? value!.choices[0] : undefined;
      if (!choice || typeof choice !== 'object') return undefined;
      const content = typeof choice.delta?.content === 'string' ? choice.delta.content : choice.text;
      return typeof content === 'string' && content !== '' ? content : undefined;
    }
    default:
      return undefined;
  }
}

export type ByteSource = ReadableStream<Uint8Array> | AsyncIterable<Uint8Array> | Iterable<Uint8Array>;

async function* chunksOf(source: ByteSource): AsyncGenerator<Uint8Array> {
  if (typeof (source as ReadableStream<Uint8Array>).getReader === 'function') {
    const reader = (source as ReadableStream<Uint8Array>).getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) return;
        if (value) yield value;
      }
    } finally {
      reader.releaseLock();
    }
  }
  yield* source as AsyncIterable<Uint8Array>;
}

function tooLong(): Error {
  return new ChatHttpError('line too long');
}

export async function* readChatEvents(
  source: ByteSource | string,
  callbacks: ChatCallbacks & EventReaders = {},
): AsyncGenerator<string> {
  const state: LineState = { event: '' };
  let pending = '';
  const lines = function* (text: string): Generator<string> {
    let start = 0;
    for (let nl = text.indexOf('\n'); nl >= 0; nl = text.indexOf('\n', start)) {
      if (nl - start > maxEventLineLength) throw tooLong();
      yield text.slice(start, nl);
      start = nl + 1;
    }
    pending = text.slice(start);
    if (pending.length > maxEventLineLength) throw tooLong();
  };
  if (typeof source === 'string') {
    for (const line of lines(source)) {
      const piece = handleLine(line, state, callbacks);
      if (piece !== undefined) yield piece;
    }
  } else {
    const decoder = new TextDecoder('utf-8');
    for await (const chunk of chunksOf(source)) {
      const text = decoder.decode(chunk, { stream: true });
      if (!text) continue;
      if (text.indexOf('\n') < 0) {
        pending += text;
        if (pending.length > maxEventLineLength) throw tooLong();
        continue;
      }
      for (const line of lines(pending + text)) {
        const piece = handleLine(line, state, callbacks);
        if (piece !== undefined) yield piece;
      }
    }
    pending += decoder.decode();
  }
  if (pending !== '') {
    const piece = handleLine(pending, state, callbacks);
    pending = '';
    if (piece !== undefined) yield piece;
  }
}

export { ChatPlanError };
