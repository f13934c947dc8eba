// A conversation as two parallel histories: the wire history the service sees and the display
// history the user sees, with the turn builders that extend both.
import {
  type PlaceholderMapping,
  type PlaceholderVault,
  type SealedPayload,
  type ViewSettings,
  maskKnownOriginals,
  rawTextOf,
  renderForView,
  restoreText,
} from '../kloak/index';
import type { ChatRole, SourceLink, WireMessage } from './chat_types';
import { reduceAttachmentTurn, reduceOlderAttachments } from './attachments';
import { cleanReplyText } from './reply_text';

export type RecallSource = {
  chatId: string | null;
  title?: string;
  savedAt?: number;
  lines: string[];
  itemIds: string[];
};
export type MessageRecall = { chats: number; sources: RecallSource[] };

export type ChatMessage = {
  role: ChatRole;
  content: string;
  forkOk?: true;
  recall?: MessageRecall;
  sources?: SourceLink[];
  // An answer that is not a real reply: the failure's text.
  ending?: ReplyEnding;
};

export type ReplyEnding = 'failed';
export const replyEndings: readonly ReplyEnding[] = ['failed'];

export type ThreadState = { wireHistory: ChatMessage[]; displayHistory: ChatMessage[] };

export const emptyThread = (): ThreadState => ({ wireHistory: [], displayHistory: [] });

// What the masking engine offers the turn builders.
export type TurnScrubber = {
  scrubWithDetector(
    text: string,
    vault: PlaceholderVault,
    settings: ViewSettings,
    detector: unknown,
    options?: Record<string, unknown>,
  ): Promise<SealedPayload>;
  scrub(
    text: string,
    vault: PlaceholderVault,
    settings: ViewSettings,
    spans?: unknown,
    options?: Record<string, unknown>,
  ): SealedPayload;
  automaticDetectionEnabled(): boolean;
};

export function maskOriginals(text: string, mappings: readonly PlaceholderMapping[]): string {
  return maskKnownOriginals(text, mappings, { keepNameStarts: true });
}

// The gates' masking of earlier messages: no exception for a word that starts a longer name.
export function maskAllOriginals(text: string, mappings: readonly PlaceholderMapping[]): string {
  return maskKnownOriginals(text, mappings, { keepNameStarts: false });
}

export function remaskHistory<T extends WireMessage>(wire: readonly T[], mappings: readonly PlaceholderMapping[]): T[] {
  return wire.map((m) => ({ ...m, content: maskOriginals(m.content, mappings) }));
}

function mergeDisplayExtras(next: ChatMessage[], previous: readonly ChatMessage[]): ChatMessage[] {
  return next.map((message, i) => {
    const old = previous[i];
    if (!old) return message;
    if (old.role === 'user' && message.role === 'user' && old.content.includes('[FILE:')) return old;
    if (old.role === 'assistant' && message.role === 'assistant') {
      const merged: ChatMessage = { ...message };
      if (old.sources) merged.sources = old.sources;
      if (old.forkOk) merged.forkOk = old.forkOk;
      if (old.ending) merged.ending = old.ending;
      if (old.recall && !merged.recall) merged.recall = old.recall;
      return merged;
    }
    return message;
  });
}

export function deriveDisplayHistory(
  wire: readonly ChatMessage[],
  settings: ViewSettings,
  vault: PlaceholderVault,
  previous: readonly ChatMessage[] = [],
): ChatMessage[] {
  const restore = (text: string) => restoreText(text, vault);
  const shown = wire
    .filter((m) => m.role !== 'system')
    .map((m): ChatMessage => {
      let content = renderForView(m.content, settings, restore);
      if (m.role === 'user' && (content.includes('Attached file:') || content.includes('[FILE:')))
        content = reduceAttachmentTurn(content);
      const out: ChatMessage = { role: m.role, content };
      if (m.role === 'assistant') {
        if (m.forkOk) out.forkOk = true;
        if (m.recall) out.recall = m.recall;
        if (m.sources) out.sources = m.sources;
      }
      return out;
    });
  return mergeDisplayExtras(shown, previous);
}

export type TurnOptions = {
  asWritten?: boolean;
  acceptProposals?: 'all' | 'none' | string[];
  ignoreOriginals?: string[];
};

export function appendUserTurn(
  result: SealedPayload,
  vault: PlaceholderVault,
  settings: ViewSettings,
  thread: ThreadState,
  scrubber: TurnScrubber | undefined,
  options: TurnOptions = {},
): ThreadState {
  const earlier =
    !options.asWritten && (scrubber?.automaticDetectionEnabled() ?? true)
      ? remaskHistory(thread.wireHistory, vault.all())
      : thread.wireHistory;
  const content = options.asWritten ? rawTextOf(result) : result.scrubbed;
  const wireHistory = reduceOlderAttachments([...earlier, { role: 'user', content }]);
  return { wireHistory, displayHistory: deriveDisplayHistory(wireHistory, settings, vault, thread.displayHistory) };
}

export async function prepareTurn(
  scrubber: TurnScrubber,
  text: string,
  vault: PlaceholderVault,
  settings: ViewSettings,
  thread: ThreadState,
  detector: unknown,
  options: TurnOptions = {},
): Promise<{ result: SealedPayload; state: ThreadState }> {
  const priorText = thread.wireHistory
    .slice(-4)
    .map((m) => m.content)
    .join('\n');
  const scrubOptions: Record<string, unknown> = { priorText };
  if (options.acceptProposals !== undefined) scrubOptions.acceptProposals = options.acceptProposals;
  if (options.ignoreOriginals !== undefined) scrubOptions.ignoreOriginals = options.ignoreOriginals;
  // Text that goes out as written is never refused for low certainty.
  if (options.asWritten) scrubOptions.failClosed = false;
  const result = await scrubber.scrubWithDetector(text, vault, settings, detector, scrubOptions);
  return { result, state: appendUserTurn(result, vault, settings, thread, scrubber, options) };
}

export function appendAssistantTurn(
  reply: string,
  vault: PlaceholderVault,
  settings: ViewSettings,
  thread: ThreadState,
  options: { asWritten?: boolean } = {},
): ThreadState {
  const cleaned = cleanReplyText(reply);
  const content = options.asWritten ? cleaned : maskOriginals(cleaned, vault.all());
  const wireHistory = [...reduceOlderAttachments(thread.wireHistory), { role: 'assistant' as const, content }];
  return { wireHistory, displayHistory: deriveDisplayHistory(wireHistory, settings, vault, thread.displayHistory) };
}

function withLastAssistant(thread: ThreadState, change: (m: ChatMessage) => ChatMessage): ThreadState {
  const last = thread.displayHistory.at(-1);
  if (!last || last.role !== 'assistant') return thread;
  return { ...thread, displayHistory: [...thread.displayHistory.slice(0, -1), change(last)] };
}

export function attachSources(thread: ThreadState, sources: readonly SourceLink[] | undefined): ThreadState {
  if (!sources || sources.length === 0) return thread;
  return withLastAssistant(thread, (m) => ({ ...m, sources: sources.slice(0, 8) }));
}

export function markEnding(thread: ThreadState, ending: ReplyEnding): ThreadState {
  return withLastAssistant(thread, (m) => ({ ...m, ending }));
}

export function markForkOk(thread: ThreadState, flag: unknown): ThreadState {
  if (flag !== true) return thread;
  return withLastAssistant(thread, (m) => ({ ...m, forkOk: true }));
}

export function truncateThread(thread: ThreadState, n: number): ThreadState {
  if (n <= 0) return { wireHistory: thread.wireHistory.filter((m) => m.role === 'system'), displayHistory: [] };
  if (n >= thread.displayHistory.length) return thread;
  let seen = 0;
  let cut = thread.wireHistory.length;
  for (let i = 0; i < thread.wireHistory.length; i++) {
    if (thread.wireHistory[i].role === 'system') continue;
    if (seen === n) {
      cut = i;
      break;
    }
    seen += 1;
  }
  return { wireHistory: thread.wireHistory.slice(0, cut), displayHistory: thread.displayHistory.slice(0, n) };
}
