// What the chat session and screen ask of other parts of the application themselves, as one
// record of ports: the review, the notices, the files and the documents' refusals. Every other
// feature reaches the chat through its
// contribution, with its port type in its own folder. The application root fills the record
// once; every port it leaves out keeps its unwired stand-in, which does nothing and carries
// `unwired: true` in its type, so neither a reader nor a test can mistake it for the real unit.
// Dictation and speech are the screen's own ports, given to it beside the record.
import type { ReactNode } from 'react';
import type { RefusalsAnsweredBy } from './failure_texts';
import type { Finding, PlaceholderVault } from '../kloak/index';
import type { ConversationMode } from './record';
import type { ChatImage, WireMessage } from './chat_types';
import type { Thumbnail } from './sent_thumbs';
import type { ExportFormat } from './slash_commands';

// What a card under a reply (a reminder's offer) is drawn for.
export type ReplyCardInput = {
  conversationId: string;
  index: number;
  busy: boolean;
  // The user's message before the reply, for a chip's new reminder.
  askText: string;
  kloak: boolean;
  // Kloak: placeholders that may show restored become their values, the rest their display form.
  restore: (text: string) => string;
};

// The refusals the attached file's dialog answers: a scan-like file, one too large to read in
// full, and one asked to be read in full.
export type FileRefusalCode = RefusalsAnsweredBy<'file'>;

export type FileRefusal = {
  reason: FileRefusalCode;
  draft: string;
  file: AttachedFile;
  mode: ConversationMode;
  conversationId: string;
  // Sends the ask again as a confirmed review, so it enters the thread; false when it did not.
  resend?: () => Promise<boolean>;
};

// A question answered by a feature instead of a chat request: the history before it, the
// conversation's store and (Direct Chat) its live grant, so the answer does not replace it.
export type FollowUpQuestion = {
  question: string;
  conversationId: string;
  mode: ConversationMode;
  wireHistory: readonly WireMessage[];
  vault: PlaceholderVault;
  grant?: unknown;
  signal: AbortSignal;
};

// What the panel above the composer is drawn for: the open conversation.
export type ComposerPanelInput = {
  conversationId: string;
  mode: ConversationMode;
  busy: boolean;
  openChat(chatId: string): void;
  // The chat list read again once something was saved as a chat.
  refreshList(): void;
};

export type DocumentsPort = {
  // Whether the text is a follow-up question about a document already reviewed in depth.
  isDeepReviewFollowUp(
    text: string,
    conversationId: string,
    mode: ConversationMode,
    wireHistory: readonly WireMessage[],
  ): boolean;
  // The review's answer to such a question, masked with the conversation's placeholder store.
  answerFollowUp(input: FollowUpQuestion): Promise<string>;
  // A send refused for its file: the not-enough-text dialog, the offer, or the size dialog.
  fileRefused(input: FileRefusal): void;
  // Whether a review is running now (leaving Kloak Chat then says it goes on).
  reviewRunning?(): boolean;
};

// The user's choices for a prompt with findings; nothing when the user cancelled.
// `addedTerms`: the phrases the user protected during the review (for this message or saved);
// the turn's scrubber holds them beside My Protected Terms.
export type ReviewChoices = {
  acceptProposals: 'all' | 'none' | string[];
  ignoreOriginals: string[];
  addedTerms?: readonly string[];
};

// `attached` names the document or photo of the turn; its review is the document review.
export type ReviewPort = {
  choose(input: {
    findings: Finding[];
    raw: string;
    vault: PlaceholderVault;
    attached?: { name: string };
  }): Promise<ReviewChoices | null>;
};

// One composer attachment: a document's or a photo's text read on the device, or a photo sent
// as an image.
// `extracted`: the whole file's length and pages as read, kept beside the (cut) text so a long
// file is judged by what it really holds; it never goes into a record or a prompt.
export type AttachedFile = { name: string; text: string; image?: ChatImage; extracted?: ExtractedSize };
export type ExtractedSize = { chars: number; pages: number };
export type AttachSlot = 'first' | 'second';
export type PendingPhoto = { name: string; mime: string; data: string };
// What one attached file became: a slot's attachment, the photo dialog's pending photo, or a
// notice (a catalogue key) with the slot to empty.
export type AttachOutcome =
  | { kind: 'slot'; slot: AttachSlot; file: AttachedFile }
  | { kind: 'photo-dialog'; photo: PendingPhoto }
  | { kind: 'notice'; key: string; emptySlot?: AttachSlot };

// `previous`: the nearest earlier answer, exported when this one is nothing but file talk;
// `onSaved` hears the stored name of every file saved from it.
export type ReplyFileInput = {
  ask: string;
  reply: string;
  previous?: string;
  kloak: boolean;
  onSaved?: (name: string) => void;
};
export type ChatTranscriptLine = { role: 'user' | 'assistant'; content: string };

export type FilesPort = {
  // Reading one picked, pasted or dropped file for the given slot.
  attach(file: File, context: { slot: AttachSlot; kloak: boolean; outsideModel: boolean }): Promise<AttachOutcome>;
  // What a drop of files does: chat-history archives go to the import, else the first file is
  // attached when it can be.
  dropAction(files: readonly File[]): { kind: 'import' | 'unsupported' | 'none' } | { kind: 'attach'; file: File };
  // A sent photo's thumbnail for the thread; null when none can be made.
  thumbnail(image: ChatImage): Promise<Thumbnail | null>;
  // Of pasted files, the first that is a photo or can be attached; null when none can.
  pasteChoice(files: readonly File[]): File | null;
  // The export card under a reply whose ask wanted a file, with the reply text cleaned of the
  // model's remarks about files; nothing when the ask wanted none.
  replyExport(input: ReplyFileInput): { shown: string; card: ReactNode } | null;
  // The reply's "More" menu entry with its list of formats; a pick closes the menu, a failure
  // marks its button.
  exportMenu(input: { reply: string; onFailed(): void; onClose(): void; onSaved?(name: string): void }): ReactNode;
  // The whole chat as a PDF in Downloads (menu command "export-pdf"): the stored name, or null
  // when the save was refused.
  exportChat(messages: readonly ChatTranscriptLine[]): Promise<string | null>;
  // The composer's export: the latest reply with something to export, in the format; the
  // stored name, or null when there was none or the file could not be made.
  exportLatestReply(format: ExportFormat, messages: readonly ChatTranscriptLine[]): Promise<string | null>;
  // Shows the Downloads folder in the file manager; false when it could not be shown.
  openDownloads(): Promise<boolean>;
};

export type NoticeCode = 'deep-review-suggested' | 'instructions-not-sent' | 'context-fitted';
// A notice of the main chat screen (status line, dock, alerts): its code, and its text when
// it has one.
export type ChatNotice = { code: NoticeCode; text?: string };

export type NoticesPort = {
  show(notice: ChatNotice): void;
  /** The screen hears every notice shown until it calls the returned stop. */
  subscribe(listener: (notice: ChatNotice) => void): () => void;
};

// Voice on the main chat screen: dictation into the composer and replies read aloud. Each has a
// stand-in that does nothing, for the screen without them.
/** A notice of the voice features, as a text read when drawn. */
export type VoiceNotice = (() => string) | undefined;

/** What dictation needs of the main chat screen. */
export interface DictationScreen {
  setDraft(text: string): void;
  /** The notice's text, read each time it is drawn so that it follows a language switch; none clears it. */
  showNotice(text: VoiceNotice): void;
  focusComposer(): void;
}

/** Dictation as the main chat screen uses it: the flag, the toggle and the screen it fills. */
export interface DictationPort {
  subscribe(listener: () => void): () => void;
  isDictating(): boolean;
  /** Starts with `draft` kept, or asks a running session to stop. */
  toggle(draft: string): void;
  attach(screen: DictationScreen): () => void;
}

export const noDictation: DictationPort = {
  subscribe: () => () => {},
  isDictating: () => false,
  toggle: () => {},
  attach: () => () => {},
};

/** Reading replies aloud, as the main chat screen uses it. */
export interface SpeechPort {
  /** Starts reading; `onEnd` follows once when it ends. */
  speak(text: string, onEnd: () => void): Promise<'started' | 'no-voice' | 'failed'>;
  stop(): void;
}

export type ChatPorts = {
  review: ReviewPort;
  notices: NoticesPort;
  files: FilesPort;
  documents: DocumentsPort;
};

export type Unwired<P> = P & { readonly unwired: true };
export type UnwiredPorts = { readonly [K in keyof ChatPorts]: Unwired<ChatPorts[K]> };

export const unwiredPorts: UnwiredPorts = Object.freeze({
  documents: {
    unwired: true,
    isDeepReviewFollowUp: () => false,
    answerFollowUp: () => Promise.reject(new Error('No review to answer from.')),
    fileRefused() {},
  },
  // Without the dialog every finding stays protected.
  review: { unwired: true, choose: async () => ({ acceptProposals: 'all', ignoreOriginals: [] }) },
  notices: { unwired: true, show() {}, subscribe: () => () => undefined },
  files: {
    unwired: true,
    attach: async (_file: File, context: { slot: AttachSlot }) => ({
      kind: 'notice',
      key: 'attach.unsupported',
      emptySlot: context.slot,
    }),
    dropAction: () => ({ kind: 'none' }),
    pasteChoice: () => null,
    thumbnail: async () => null,
    replyExport: () => null,
    exportMenu: () => null,
    exportChat: async () => null,
    exportLatestReply: async () => null,
    openDownloads: async () => false,
  },
} as const satisfies UnwiredPorts);

// The full record: the given real units, and the unwired stand-in for every other port.
export function withPorts(real: Partial<ChatPorts> = {}): ChatPorts {
  return { ...unwiredPorts, ...real };
}
