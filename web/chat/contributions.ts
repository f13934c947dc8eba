// A feature's part in the chat: the steps it adds to a send, what it draws in the chat screen's
// named places and the entries it adds to its menus. The application lists the contributions
// once, in order; a session runs each step in that order, and a contribution whose modes leave
// out the chat's mode is skipped without being asked.
import { Fragment, createElement, type ReactNode } from 'react';
import type { NameDetector, PlaceholderVault, Scrubber, ViewSettings } from '../kloak/index';
import type { ChatDone, ChatImage, WireMessage } from './chat_types';
import type { RefusalCode } from './failure_texts';
import type { TurnFields } from './gates';
import type { ChatNotice, ComposerPanelInput, FollowUpQuestion, ReplyCardInput } from './ports';
import type { Attachment } from './prompt';
import type { ConversationMode } from './record';
import type { ThreadState } from './thread';

export type SendOptions = {
  skipConsent?: boolean;
  image?: ChatImage;
  extraImages?: ChatImage[];
  candidateImage?: ChatImage;
  fromSuggestion?: boolean;
  // The ask of a file the user chose to have read in full: it enters the thread, and the review
  // (not a chat request) answers it.
  confirmedReview?: boolean;
};

// What every step may read of the session it runs in.
export type SessionView = {
  readonly conversationId: string;
  readonly mode: ConversationMode;
  readonly model: string;
  readonly vault: PlaceholderVault;
  readonly viewSettings: ViewSettings;
  readonly thread: ThreadState;
  // The kept chat's id; nothing while the chat is not kept.
  readonly keptId: string | undefined;
  // One object per session, for what a contribution remembers from one turn to the next.
  readonly sessionKey: object;
  notify(notice: ChatNotice): void;
};

export type SendDraft = SessionView & {
  readonly text: string;
  readonly attachments: readonly Attachment[];
  readonly options: SendOptions;
};

// `go` lets the send go on, with its options replaced when given; `refuse` ends it with the
// refusal's line; `answer` takes the turn over: the question enters the thread and the feature's
// answer follows it.
export type BeforeSendOutcome =
  | { kind: 'go'; options?: SendOptions }
  | { kind: 'refuse'; reason: RefusalCode }
  | { kind: 'answer'; answer: (input: FollowUpQuestion) => Promise<string> };

// The turn as its request is being built: a send, or a re-ask of an answer.
export type RequestTurn = SessionView & {
  readonly kind: 'send' | 'reask';
  // The ask as the user wrote it (with its "Attached file:" lines), and as sealed for the call.
  readonly prompt: string;
  readonly sealedText: string;
  readonly options: SendOptions;
  readonly scrubber: Scrubber;
  readonly detector: NameDetector | undefined;
  readonly naturalWriting: string | undefined;
  // Where the user's chat settings are kept.
  readonly settings: { getItem(key: string): string | null };
  // The chats of the open project, when the project keeps its memory to itself.
  readonly projectChats: readonly string[] | undefined;
  // One object per turn, shared by the turn's steps.
  readonly turnKey: object;
};

// The history the call sends and the fields the gate input carries beside it.
export type TurnRequest = TurnFields & { wireHistory: readonly WireMessage[] };

export type AddedTurn = SessionView & { readonly options: SendOptions; readonly turnKey: object };

// A send refused before any call, as the contributions hear it: the refusal, the ask and its
// files as the user sent them, and the way to send the ask again as a confirmed review (true
// when it was sent; the composer then gives up the draft and its files).
export type RefusedSend = {
  readonly reason: RefusalCode;
  readonly conversationId: string;
  readonly mode: ConversationMode;
  readonly text: string;
  readonly attachments: readonly Attachment[];
  resend(): Promise<boolean>;
};

// A reply that became the answer: its display index and the done event's summary.
export type DoneTurn = AddedTurn & { readonly index: number; readonly done: ChatDone | undefined };

// What the main screen draws in its named places for the open chat: the rows above the chat
// list, the rail's entries, the card under a reply, the notices at the top of the dock, the panel
// above the composer and the sheets over the screen.
export type ScreenSlots = {
  railTop?(): ReactNode;
  railEntry?(input: { onOpen: () => void }): ReactNode;
  dockTop?(): ReactNode;
  replyCard?(input: ReplyCardInput): ReactNode;
  composerPanel?(input: ComposerPanelInput): ReactNode;
  screens?(input: { conversationId: string | undefined }): ReactNode;
};

// What an entry of the conversation menu may use: the open chat, and one sheet over the screen
// (closed by the screen as any other sheet).
export type MenuInput = {
  readonly conversationId: string;
  readonly mode: ConversationMode;
  readonly ready: boolean;
  openSheet(draw: (onClose: () => void) => ReactNode): void;
};

// An entry a feature adds to the conversation menu, after the screen's own entries.
export type MenuAction = { label: string; hint?: string; disabled?: boolean; onSelect(): void };

export type Contribution = {
  readonly name: string;
  // The chat modes it serves; all when left out.
  readonly modes?: readonly ConversationMode[];
  // A refusal the chat alone decides (a read-only chat), asked before anything else of the send,
  // so no dialog opens for a send that cannot go.
  refuses?(view: SessionView): RefusalCode | undefined;
  beforeSend?(draft: SendDraft): BeforeSendOutcome | Promise<BeforeSendOutcome>;
  requestFields?(
    turn: RequestTurn,
    request: Readonly<TurnRequest>,
  ): Partial<TurnRequest> | Promise<Partial<TurnRequest>>;
  // The user's turn is in the thread, before anything is sent.
  onTurnAdded?(turn: AddedTurn): void;
  onDone?(turn: DoneTurn): void;
  // Heard for every refused send of a chat it serves, after the refusal table's own answer; the
  // refusals the table leaves to a feature's dialog (the attached file's) are answered here.
  onRefused?(refused: RefusedSend): void;
  // Runs before a kept chat opens, whatever its mode (which is read only once it is open); a
  // failure does not keep the chat from opening.
  beforeOpen?(chatId: string): Promise<void> | void;
  readonly slots?: ScreenSlots;
  menuActions?(input: MenuInput): readonly MenuAction[];
};

const serves = (contribution: Contribution, mode: ConversationMode): boolean =>
  !contribution.modes || contribution.modes.includes(mode);

// The contributions that serve the mode, in their registered order.
export function servingIn(contributions: readonly Contribution[], mode: ConversationMode): Contribution[] {
  return contributions.filter((c) => serves(c, mode));
}

// What the contributions draw in one named place of the screen, in their order; null when none
// draws there.
export function drawSlot<K extends keyof ScreenSlots>(
  contributions: readonly Contribution[],
  place: K,
  input: Parameters<NonNullable<ScreenSlots[K]>>[0],
): ReactNode {
  const drawn: ReactNode[] = [];
  for (const contribution of contributions) {
    const draw = contribution.slots?.[place] as ((input: unknown) => ReactNode) | undefined;
    if (draw) drawn.push(createElement(Fragment, { key: contribution.name }, draw(input)));
  }
  return drawn.length > 0 ? drawn : null;
}

// Every contribution's step before the kept chat opens, in their order; a failing step costs
// only itself.
export async function beforeOpening(contributions: readonly Contribution[], chatId: string): Promise<void> {
  for (const contribution of contributions) {
    try {
      await contribution.beforeOpen?.(chatId);
    } catch {
      // The chat opens all the same, as far as it can.
    }
  }
}

// The conversation menu's entries of the contributions that serve the chat's mode, in their order.
export function menuActionsOf(contributions: readonly Contribution[], input: MenuInput): MenuAction[] {
  return servingIn(contributions, input.mode).flatMap((c) => c.menuActions?.(input) ?? []);
}
