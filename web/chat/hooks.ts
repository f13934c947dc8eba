// Units of other parts of the application that the chat engine calls. They answer "nothing"
// until their owners fill them in; each keeps the name its owner will export.
import type { ChatImage, WireMessage } from './request';

// Reminder offers carried by a done event (reminder planning).
export type ReminderOffer = Record<string, unknown>;
export function parseScheduleOffer(_value: unknown): ReminderOffer | undefined {
  return undefined;
}

// Hands a reminder offer of a finished turn to the reminders controller.
export function offerReminder(_offer: ReminderOffer, _messageIndex: number, _mode: 'direct' | 'kloak'): void {}

// The writing-sample voice field; no samples means no field.
export async function voiceRequestField(
  _input: unknown,
): Promise<{ voice?: { profile: unknown; excerpts: unknown[] } }> {
  return {};
}

// Deep document review: whether a follow-up belongs to it, and starting one.
export function isDeepReviewFollowUp(_text: string, _conversationId: string, _mode: string): boolean {
  return false;
}

// Review before sending: the user's choices for a prompt with findings. Without the dialog
// every finding stays protected.
export type ReviewChoices = { acceptProposals: 'all' | 'none' | string[]; ignoreOriginals: string[] };
export async function reviewFindings(_input: unknown): Promise<ReviewChoices | null> {
  return { acceptProposals: 'all', ignoreOriginals: [] };
}

// The main chat screen's notices (status line, dock, alerts).
export function showChatNotice(_text: string): void {}

// Recall from other kept Direct chats ("Use saved chats"): snippets for the brief note.
export async function openChatSnippets(
  _prompt: string,
  _documents: readonly unknown[],
  _options: { excludeId?: string },
): Promise<{ snippets: string[]; brief: string }> {
  return { snippets: [], brief: '' };
}

export function mergeSnippetNote(wire: readonly WireMessage[], _brief: string): WireMessage[] {
  return [...wire];
}

// The conversation's recently sent photos, by the user message's display index.
export type PhotoShelf = {
  remember(conversationId: string, index: number, display: string, image: ChatImage): void;
  find(
    conversationId: string,
    displayHistory: readonly { role: string; content: string }[],
    index: number,
  ): ChatImage | null;
};
export const photoShelf: PhotoShelf = { remember() {}, find: () => null };
