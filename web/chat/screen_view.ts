// The one view of the main chat screen that the rail, the conversation and the session end
// each draw their part into, and the questions they ask the user through it.
import type { ChatKind, ChatMeta } from './chat_records';
import type { WebImage } from './chat_types';
import type { PictureEntry } from './picture_store';
import type { Phase, PictureKind } from './progress';
import type { ProjectRecord } from './projects';
import type { ConversationMode } from './record';
import type { ChatMessage } from './thread';
import type { StreamedText } from './framed_text';
import type { Effort, NaturalLevel } from './answer_settings';
import type { Alternative } from './send_flow';

export type ScreenDialog =
  | { kind: 'keep' }
  | { kind: 'discard' }
  | { kind: 'kloak-consent'; model: string }
  // Choosing or comparing with an outside model in Direct Chat; its box answers "for good".
  | { kind: 'direct-consent'; model: string; withPhoto: boolean }
  | { kind: 'open-chat' }
  | { kind: 'switch-direct' }
  | { kind: 'clear'; kept: boolean }
  // An exact public lookup asked in Kloak Chat, which only Direct Chat can make.
  | { kind: 'exact-lookup' };

// What leaving an unkept Kloak chat asks: a new chat, another chat, or Direct Chat.
export type LeaveAsk = 'discard' | 'open-chat' | 'switch-direct';

/** The snapshot the screen subscribes to; every change publishes a new one. */
export type ScreenView = {
  ready: boolean;
  mode: ConversationMode;
  messages: ChatMessage[];
  // The reply reference of each answer, by its display index.
  references: Record<number, string>;
  busy: boolean;
  // The turn's progress line: the phase shown, since when, and when the turn began.
  progress: TurnProgress | undefined;
  // The picture wait, while it stands in for the phases.
  pictureWait: { kind: PictureKind; since: number } | undefined;
  // The catalogue key last announced to assistive technology when a picture wait ended.
  announcement: string | undefined;
  // The reply being streamed, while it is.
  streaming: StreamedText | undefined;
  errorLine: string | undefined;
  notice: string | undefined;
  // The send flow's latest notice (a long file, instructions not sent, an earlier part saved).
  chatNotice: string | undefined;
  chats: ChatMeta[];
  // The projects, each chat's project, and the made pictures kept on this device; `shelves`
  // says whether the page has those stores at all.
  shelves: { projects: boolean; pictures: boolean };
  projects: ProjectRecord[];
  members: Record<string, string>;
  pictures: PictureEntry[];
  // The project of the open chat, or the one the next kept chat joins.
  projectId: string | undefined;
  openId: string | undefined;
  // The open conversation's own id, kept or not; it changes only when another one opens.
  conversationId: string;
  kept: boolean;
  title: string | undefined;
  chatKind: ChatKind;
  favourite: boolean;
  // The service said the answer had to leave earlier parts of the chat out.
  contextClipped: boolean;
  // The image results of the answers, by display index (Direct Chat).
  images: Record<number, WebImage[]>;
  revealed: boolean;
  dialog: ScreenDialog | undefined;
  // The answer chip's choices, as stored.
  answer: { effort: Effort; level: NaturalLevel };
  kloakWebSearch: boolean;
  // The chosen model id (the catalogue's), which the next request goes to.
  model: string;
  // The model of each answer the compare store holds, by display index.
  answeredBy: Record<number, string>;
  // The alternative answers of other models, by display index, and the comparison running.
  alternatives: Record<number, Alternative[]>;
  comparing: { index: number; provider: string } | undefined;
};

export type TurnProgress = { phase: Phase; caption: string | undefined; since: number; startedAt: number };

// The open conversation's part of the view for a new, empty conversation in the mode: what the
// screen starts with and what a new chat goes back to.
export function emptyConversation(mode: ConversationMode) {
  return {
    mode,
    messages: [],
    references: {},
    busy: false,
    progress: undefined,
    pictureWait: undefined,
    announcement: undefined,
    streaming: undefined,
    errorLine: undefined,
    chatNotice: undefined,
    projectId: undefined,
    openId: undefined,
    kept: false,
    title: undefined,
    chatKind: 'chat',
    favourite: false,
    contextClipped: false,
    images: {},
    revealed: false,
    answeredBy: {},
    alternatives: {},
    comparing: undefined,
  } satisfies Partial<ScreenView>;
}

export class ScreenViewStore {
  private view: ScreenView;
  private readonly listeners = new Set<() => void>();

  constructor(initial: ScreenView) {
    this.view = initial;
  }

  snapshot = (): ScreenView => this.view;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  set(patch: Partial<ScreenView>): void {
    this.view = { ...this.view, ...patch };
    for (const listener of this.listeners) listener();
  }
}

/** One question at a time in the view's dialog; a new one answers the open one "no". */
export class ScreenQuestions {
  constructor(private readonly view: ScreenViewStore) {}

  private pending: ((answer: { yes: boolean; forGood: boolean }) => void) | undefined;

  ask(dialog: ScreenDialog): Promise<boolean> {
    return this.askForGood(dialog).then((answer) => answer.yes);
  }

  // A question whose yes may hold for good ("Don't show this again").
  askForGood(dialog: ScreenDialog): Promise<{ yes: boolean; forGood: boolean }> {
    this.pending?.({ yes: false, forGood: false });
    return new Promise((resolve) => {
      this.pending = resolve;
      this.view.set({ dialog });
    });
  }

  answer(yes: boolean, forGood = false): void {
    const pending = this.pending;
    this.pending = undefined;
    this.view.set({ dialog: undefined });
    pending?.({ yes, forGood: yes && forGood });
  }
}
