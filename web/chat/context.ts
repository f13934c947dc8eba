// Fitting the wire history into the model's context window, and the brief of earlier turns.
import type { WireMessage } from './chat_types';
import { cutAtCodePoint } from '../lib/code_points';
import { clipAttachmentBlocks } from './prompt';
import { attachmentPlaceholderNote } from './attachments';
import { stripAttachmentEcho, stripInlinePhotos, stripReasoning } from './reply_text';

export type WindowSettings = { contextWindow: number; systemOverhead: number; replyReserve: number };
export const defaultWindowSettings: WindowSettings = Object.freeze({
  contextWindow: 4096,
  systemOverhead: 1100,
  replyReserve: 1024,
});

export const charsPerToken = 3;
export const offloadThreshold = 0.8;
export const earlyCompressionThreshold = 0.8 * 0.7;
export const smallestBudget = 512;
export const shortenedAnswerLength = 480;
export const briefLength = 2000;
export const leastEarlierTokensForBrief = 280;
export const leastClippedUserTurn = 400;
export const outsideModelWindow = 96_000;
export const projectInstructionLimit = 8000;

export const briefPrefix = 'Orvane memory:';
const briefNoteHead =
  'Orvane memory: Earlier turns were offloaded. Use this brief with the next user message. Do not expand placeholders.';
export const briefRequest =
  'Write a compact brief of the earlier conversation for a fresh context window. Keep every placeholder like [TOKEN_1], [TOKEN_2] exactly. Never guess real names, numbers, or addresses. 8–12 short sentences, facts only. No OCR and no attached-file dump.';
export const progressNote = 'compressing context...';
export const briefNotice = 'Older context was saved on your device as a brief.';
export const clipNotice = 'Part of this file was omitted so it would fit. The beginning and the end were kept.';

export function briefNote(brief: string): string {
  return `${briefNoteHead}\n\n${brief}`;
}

// The "/health" fields of the window settings, each with the least value it is taken at.
const healthWindowFields = [
  ['context_window', 'contextWindow', 512],
  ['system_overhead_tokens', 'systemOverhead', 64],
  ['reply_reserve_tokens', 'replyReserve', 256],
] as const;

/** The window fields of a "/health" answer that pass their check (a finite number, floored). */
export function healthWindowValues(health: unknown): Partial<Record<(typeof healthWindowFields)[number][0], number>> {
  const h = (typeof health === 'object' && health !== null ? health : {}) as Record<string, unknown>;
  const out: Partial<Record<(typeof healthWindowFields)[number][0], number>> = {};
  for (const [field, , least] of healthWindowFields) {
    const value = h[field];
    if (typeof value === 'number' && Number.isFinite(value) && value >= least) out[field] = Math.floor(value);
  }
  return out;
}

// Window settings from GET /health; values outside their range keep the default.
export function windowSettingsFromHealth(health: unknown): WindowSettings {
  const values = healthWindowValues(health);
  const settings: WindowSettings = { ...defaultWindowSettings };
  for (const [field, setting] of healthWindowFields) settings[setting] = values[field] ?? settings[setting];
  return settings;
}

const contentLength = (messages: readonly WireMessage[]) => messages.reduce((n, m) => n + m.content.length, 0);

export function estimateTokens(messages: readonly WireMessage[], extra = '', settings = defaultWindowSettings): number {
  return Math.max(1, Math.ceil((contentLength(messages) + extra.length) / charsPerToken) + settings.systemOverhead);
}

export function contextUse(
  messages: readonly WireMessage[],
  extra: string,
  window: number,
  settings = defaultWindowSettings,
) {
  const used = estimateTokens(messages, extra, settings);
  return { used, window, ratio: used / Math.max(1, window), compressAt: offloadThreshold };
}

// The window of one turn: the outside model's or the service's, less the project's instructions.
export function turnWindow(
  outsideModel: boolean,
  projectInstructions: string,
  settings = defaultWindowSettings,
): number {
  let window = outsideModel ? outsideModelWindow : settings.contextWindow;
  const chars = projectInstructions.length;
  if (projectInstructions.trim() && chars <= projectInstructionLimit) window -= Math.ceil(chars / charsPerToken);
  return Math.max(1024, window);
}

const lastUserIndex = (messages: readonly WireMessage[]) => {
  for (let i = messages.length - 1; i >= 0; i--) if (messages[i].role === 'user') return i;
  return -1;
};

export function reduceForWindow(messages: readonly WireMessage[]): WireMessage[] {
  const last = lastUserIndex(messages);
  return messages.map((m, i) =>
    m.role === 'user' && i !== last && m.content.includes('Attached file:')
      ? { role: m.role, content: attachmentPlaceholderNote(m.content) }
      : { role: m.role, content: m.content },
  );
}

const changed = (a: readonly WireMessage[], b: readonly WireMessage[]) =>
  a.length !== b.length || a.some((m, i) => m.content !== b[i].content || m.role !== b[i].role);

export function needsCompression(
  wire: readonly WireMessage[],
  window: number,
  settings = defaultWindowSettings,
): boolean {
  if (wire.length >= 6) return true;
  if (changed(wire, reduceForWindow(wire))) return true;
  return contextUse(wire, '', window, settings).ratio >= earlyCompressionThreshold;
}

export function fitEarlierTurns(messages: readonly WireMessage[], window: number, settings = defaultWindowSettings) {
  const budget = Math.floor(0.8 * Math.max(smallestBudget, window - settings.replyReserve));
  const copied = messages.map((m) => ({ role: m.role, content: m.content }));
  let out = reduceForWindow(copied);
  let compressed = changed(copied, out);
  if (estimateTokens(out, '', settings) <= budget) return { messages: out, compressed };
  const last = lastUserIndex(out);
  out = out.map((m, i) => {
    if (m.role !== 'assistant' || (last >= 0 && i > last) || m.content.length <= shortenedAnswerLength) return m;
    compressed = true;
    return { role: m.role, content: `${cutAtCodePoint(m.content, shortenedAnswerLength).trim()} …` };
  });
  while (estimateTokens(out, '', settings) > budget && out.length > 1 && lastUserIndex(out) !== 0) {
    out = out.slice(1);
    compressed = true;
  }
  return { messages: out, compressed };
}

export function clipLastUserTurn(messages: readonly WireMessage[], window: number, settings = defaultWindowSettings) {
  const budget = Math.max(smallestBudget, window - settings.replyReserve);
  const last = lastUserIndex(messages);
  if (last < 0 || estimateTokens(messages, '', settings) <= budget) return { messages: [...messages], clipped: false };
  const chars = Math.floor((budget - settings.systemOverhead) * charsPerToken);
  let out = messages.map((m) => ({ role: m.role, content: m.content }));
  const others = () => out.reduce((n, m, i) => (i === last ? n : n + m.content.length), 0);
  let room = chars - others();
  if (room < leastClippedUserTurn && last !== 0) {
    let left = Math.max(120, chars - leastClippedUserTurn);
    out = out.map((m, i) => {
      if (i === last) return m;
      const allowance = Math.max(40, left);
      if (m.content.length <= allowance) {
        left -= m.content.length;
        return m;
      }
      left -= allowance;
      return { role: m.role, content: `${cutAtCodePoint(m.content, allowance).trim()} …` };
    });
    room = chars - others();
  }
  const content = clipAttachmentBlocks(out[last].content, Math.max(leastClippedUserTurn, room));
  const clipped = content !== out[last].content;
  out[last] = { role: 'user', content };
  return { messages: out, clipped };
}

// Which notices a fitting gave: the screen shows them from the catalogue, `note` keeps the English.
export type ContextNotice = 'progress' | 'brief' | 'clip';

export type CompressResult = {
  wireHistory: WireMessage[];
  note?: string;
  notices: ContextNotice[];
  offloaded: boolean;
};

// `R` is the sealed brief request, which the stream hands to the conversation's gate.
export type BriefStream<R = unknown> = (input: { result: R; wireHistory: WireMessage[] }) => AsyncIterable<string>;

export type CompressInput<R = unknown> = {
  wireHistory: readonly WireMessage[];
  windowTokens: number;
  // Masks the brief request the way the conversation's gate needs it (a sealed payload).
  sealBriefRequest: (text: string) => R;
  stream: BriefStream<R>;
  settings?: WindowSettings;
};

const usableBrief = (brief: string) => {
  const t = brief.trim();
  const lower = t.toLowerCase();
  return (
    t.length >= 40 &&
    !lower.includes('write a compact brief') &&
    !lower.includes('answer with a short summary of what this document is')
  );
};

const noticeTexts: Record<ContextNotice, string> = { progress: progressNote, brief: briefNotice, clip: clipNotice };

const noticesOf = (notices: (ContextNotice | false)[]) => {
  const kept = notices.filter((n): n is ContextNotice => Boolean(n));
  return { notices: kept, note: kept.length ? kept.map((n) => noticeTexts[n]).join(' ') : undefined };
};

export async function compressContext<R>(input: CompressInput<R>): Promise<CompressResult> {
  const settings = input.settings ?? defaultWindowSettings;
  const window = input.windowTokens;
  const stripped = input.wireHistory.map((m) => ({
    role: m.role,
    content: m.role === 'assistant' ? stripInlinePhotos(m.content) : m.content,
  }));
  const working = reduceForWindow(stripped);
  const workChanged = changed(input.wireHistory, working);
  const last = lastUserIndex(working);
  const ratio = contextUse(working, '', window, settings).ratio;
  if (ratio < offloadThreshold || last < 0) {
    const { messages, clipped } = clipLastUserTurn(working, window, settings);
    return {
      wireHistory: messages,
      ...noticesOf([workChanged && 'progress', clipped && 'clip']),
      offloaded: false,
    };
  }
  const earlier = working.slice(0, last);
  const newest = working.slice(last);
  if (earlier.length > 0 && Math.ceil(contentLength(earlier) / charsPerToken) >= leastEarlierTokensForBrief) {
    const fitted = fitEarlierTurns(earlier, window, settings).messages;
    let brief = '';
    try {
      const result = input.sealBriefRequest(briefRequest);
      for await (const piece of input.stream({
        result,
        wireHistory: [...fitted, { role: 'user', content: briefRequest }],
      }))
        brief += piece;
    } catch {
      brief = '';
    }
    brief = stripAttachmentEcho(stripReasoning(brief));
    if (usableBrief(brief)) {
      const history = [
        { role: 'system' as const, content: briefNote(cutAtCodePoint(brief.trim(), briefLength)) },
        ...newest,
      ];
      const { messages, clipped } = clipLastUserTurn(history, window, settings);
      return { wireHistory: messages, ...noticesOf(['brief', clipped && 'clip']), offloaded: true };
    }
  }
  const fitted = fitEarlierTurns(working, window, settings);
  const { messages, clipped } = clipLastUserTurn(fitted.messages, window, settings);
  return {
    wireHistory: messages,
    ...noticesOf([(workChanged || fitted.compressed) && 'progress', clipped && 'clip']),
    offloaded: false,
  };
}

export function splitMemoryBrief(wire: readonly WireMessage[]): { memoryBrief?: string; messages: WireMessage[] } {
  let memoryBrief: string | undefined;
  let found = false;
  const messages: WireMessage[] = [];
  for (const m of wire) {
    if (m.role === 'system') {
      if (!found && m.content.startsWith(briefPrefix)) {
        found = true;
        let text = m.content.slice(briefPrefix.length).trim();
        if (text.startsWith('Earlier turns were offloaded.')) {
          text = text
            .slice(29)
            .trim()
            .replace(/^Use this brief with the next user message\. Do not expand placeholders\.\s*/, '');
        }
        text = cutAtCodePoint(text, briefLength);
        memoryBrief = text || undefined;
      }
      continue;
    }
    messages.push({ role: m.role, content: m.content });
  }
  return memoryBrief ? { memoryBrief, messages } : { messages };
}
