// The road of one turn, from the composer to the service and back into the thread. The main
// chat screen owns a session and draws what it reports; the rules live here.
import {
  FailClosedError,
  PlaceholderVault,
  defaultViewSettings,
  isFloorType,
  rawTextOf,
  type Finding,
  type NameDetector,
  type SealedPayload,
  type Scrubber,
  type ViewSettings,
} from '../kloak/index';
import { ChatTurnError } from './errors';
import type { ChatImage, WebImage, WireMessage } from './chat_types';
import {
  servingIn,
  type BeforeSendOutcome,
  type Contribution,
  type RequestTurn,
  type SendOptions,
  type SessionView,
  type TurnRequest,
} from './contributions';
import type { DirectGate, KloakGate, TurnFields } from './gates';
import { mintDirectGrant, renewDirectGrant, revokeDirectGrant, type DirectGrant } from './grants';
import type { ChatNotice, ChatPorts, FollowUpQuestion, ReviewChoices } from './ports';
import {
  compareFailureText,
  failureCodes,
  failureErrorLine,
  failureReplyText,
  refusalLine,
  type ChatFailure,
  type RefusalCode,
} from './failure_texts';
import {
  hasKloakConsent,
  isExactLookupRequest,
  isOutsideModel,
  modelConfigFromHealth,
  ownModel,
  storeKloakConsent,
  usesOutsideModelInKloak,
  type ModelConfig,
} from './models';
import {
  buildPrompt,
  canSendPhotoAsImage,
  defaultFileLimit,
  isImageAttachment,
  isUnreadablePhoto,
  largeFileLimit,
  type Attachment,
  type Prompt,
} from './prompt';
import {
  compressContext,
  defaultWindowSettings,
  needsCompression,
  progressNote,
  turnWindow,
  type WindowSettings,
} from './context';
import { resealClippedTurn } from './reseal';
import {
  appendAssistantTurn,
  attachSources,
  emptyThread,
  markEnding,
  markForkOk,
  prepareTurn,
  truncateThread,
  type ThreadState,
} from './thread';
import { serializeConversation, type ConversationMode, type ConversationRecord } from './record';
import { cleanReplyForWire } from './reply_text';
import { ScreenText } from './screen_text';
import { formatByWritingHint, repairClippedEnding } from './writing';
import { expectsPicture, pictureWaitEndAnnouncement, pictureWaitShows, reuseHistory } from './picture';
import {
  settleReply,
  streamReply,
  type ReplyCall,
  type ReplyEnds,
  type ReplyEvents,
  type ReplyListeners,
  type ReplyVerdict,
} from './stream_reply';
import { pictureKind, type PictureKind } from './progress';
import { projectForTurn, type TurnProject } from './project';
import { texts } from './texts';
import { deriveTitle, type ChatKind } from './chat_records';

export const replyTimeoutMs = 600_000;

export type KeptChat = { id: string; title: string; createdAt: number; kind: ChatKind; favourite: boolean };

export type KeyValueStorage = { getItem(key: string): string | null; setItem(key: string, value: string): void };

export type ChatSessionDeps = {
  kloakGate: KloakGate;
  directGate: DirectGate;
  scrubber: Scrubber;
  // A fresh scrubber with the current detection setting and protected terms, and the phrases a
  // review protected for this message.
  freshScrubber?: (addedTerms?: readonly string[]) => Scrubber;
  contextualDetector?: NameDetector;
  heuristicDetector?: NameDetector;
  storage: KeyValueStorage;
  askKloakConsent: (model: string) => Promise<boolean>;
  askKeepChat?: () => Promise<boolean>;
  saveChat?: (record: ConversationRecord, meta: KeptChat) => Promise<boolean>;
  needsReview?: (findings: Finding[]) => boolean;
  isOnline?: () => boolean;
  firstRunDone?: () => boolean;
  onHeld?: (conversationId: string) => void;
  // What the screen shows: the thread, the phase, the error line (with the failure's code) and
  // the streamed text.
  onThread?: (thread: ThreadState) => void;
  onStatus?: (phase: string, caption?: string) => void;
  onErrorLine?: (text: string, code: string) => void;
  // The text so far, worked out when it is read: pieces come far more often than it is drawn.
  onPieces?: (textSoFar: () => string) => void;
  // The picture wait: a kind while it shows, nothing when it ends (with the line to announce).
  onPictureWait?: (kind: PictureKind | undefined, announcement?: string) => void;
  // The service had to drop earlier parts of the conversation to answer (the fresh-chat banner).
  onContextClipped?: () => void;
  // The image results of an answer, by its display index (shown as "Photos for this answer").
  onImages?: (index: number, images: WebImage[]) => void;
  // The Kloak review dialog and the screen's notices, wired once at the application root.
  ports: Pick<ChatPorts, 'review' | 'notices'>;
  // The features' send steps, in their registered order.
  contributions?: readonly Contribution[];
  // The project of the open chat (or the one chosen for the next kept chat).
  project?: () => TurnProject | undefined;
  // The chats recall may look at when the project keeps its memory to itself; all otherwise.
  recallScope?: () => readonly string[] | undefined;
  health?: unknown;
  windowSettings?: WindowSettings;
  persona?: string;
  answerEffort?: 'auto' | 'quick' | 'thorough';
  naturalWriting?: string;
  kloakWebSearch?: boolean;
  randomId?: () => string;
  now?: () => number;
};

export type SendResult =
  | { status: 'sent' }
  | { status: 'stopped' }
  | { status: 'refused'; reason: RefusalCode }
  | { status: 'failed'; code: string; error: unknown; replyText?: string };

export type { SendOptions };

type CompareEntry = {
  provider: string;
  result: SealedPayload;
  wireBefore: WireMessage[];
  image?: ChatImage;
  effort?: string;
  // The features' own keys of the answer's request, sent again with it.
  bodyFields?: TurnFields['bodyFields'];
};
export type Alternative = { id: string; provider: string; content: string; status: 'done' | 'error'; error: string };

// One chat call's clock and brake. A call is stale once a newer one began or the chat was
// replaced; only the reply timer ends a call that is not stale.
type CallState = {
  readonly turn: number;
  readonly generation: number;
  readonly controller: AbortController;
  timedOut: boolean;
  timer: ReturnType<typeof setTimeout> | undefined;
  // Settles when the call has ended, however it ended.
  readonly ended: Promise<void>;
  end(): void;
};

type PictureWait = {
  kind: PictureKind;
  waiting: boolean;
  shown: boolean;
  timedOutWhileWaiting: boolean;
};

// Everything the stages of one send share.
type TurnState = {
  readonly call: CallState;
  readonly kloak: boolean;
  readonly ownDirect: boolean;
  readonly typed: string;
  readonly prompt: Prompt;
  readonly attachments: Attachment[];
  readonly scrubber: Scrubber;
  readonly review: ReviewChoices | undefined;
  readonly options: SendOptions;
  readonly before: ThreadState;
  // The model the turn began with.
  readonly model: string;
  // Direct Chat only: Kloak Chat sends no pictures.
  readonly picture: PictureWait | undefined;
  // One object per turn, shared by the contributions' steps of the turn.
  readonly key: object;
  turnAdded: boolean;
  // The reply's text so far, which the picture wait reads.
  reply: string;
  // What was sent: the sealed turn, the fitted history and the features' own keys.
  sent: { result: SealedPayload; wire: WireMessage[]; bodyFields: TurnFields['bodyFields'] } | undefined;
};

// The turn as fitted to the window: the history to send (its last message the turn), the
// sealed turn, and the project field.
type FittedTurn = {
  wire: WireMessage[];
  sealed: SealedPayload;
  project: { instructions: SealedPayload; cap: number } | undefined;
};

function pictureWaitFor(options: SendOptions): PictureWait {
  const photoCount = options.image ? 1 + (options.extraImages?.length ? 1 : 0) : 0;
  return { kind: pictureKind(photoCount), waiting: false, shown: false, timedOutWhileWaiting: false };
}

function defaultNeedsReview(findings: Finding[]): boolean {
  return findings.some((f) => f.source !== 'custom' || isFloorType(f.type));
}

const withUserMessage = (thread: ThreadState, display: string): ThreadState => ({
  ...thread,
  displayHistory: [...thread.displayHistory, { role: 'user', content: display }],
});

export class ChatSession {
  mode: ConversationMode;
  model = ownModel;
  vault: PlaceholderVault;
  viewSettings: ViewSettings = defaultViewSettings;
  thread: ThreadState = emptyThread();
  kept: KeptChat | undefined;
  grant: DirectGrant | undefined;
  ready = true;
  readingAttachment = false;
  private runningCall: CallState | undefined;
  private starting = false;
  private turn = 0;
  private generation = 0;
  private readonly compareStore = new Map<number, CompareEntry>();
  readonly alternatives = new Map<number, Alternative[]>();
  // Passed to the contributions' steps, for what they keep from one turn to the next.
  private readonly sessionKey = {};
  private servingFor: { mode: ConversationMode; list: readonly Contribution[] } | undefined;
  lastReplyReference: string | undefined;
  // The text of the first document sent before the chat was kept, for its title.
  private titleDocument: string | undefined;
  // A title the user gave before the chat was kept, which keeping takes.
  private chosenTitle: string | undefined;

  constructor(
    private readonly deps: ChatSessionDeps,
    mode: ConversationMode,
    conversationId: string,
  ) {
    this.mode = mode;
    this.vault = new PlaceholderVault(conversationId);
    if (mode === 'open_research') this.grant = mintDirectGrant(conversationId);
  }

  get conversationId(): string {
    return this.vault.conversationId;
  }

  // Read at each use: the service's "/health" may answer after the session began.
  get modelConfig(): ModelConfig {
    return modelConfigFromHealth(this.deps.health);
  }

  /** The model that gave the answer at the display index, when the compare store holds it. */
  answeredBy(index: number): string | undefined {
    return this.compareStore.get(index)?.provider;
  }

  /** Whether the stored request of the answer carried a photo (the consent's photo variant). */
  comparedWithPhoto(index: number): boolean {
    return this.compareStore.get(index)?.image !== undefined;
  }

  // Read at each turn: the service's "/health" may answer after the session began.
  get windowSettings(): WindowSettings {
    return this.deps.windowSettings ?? defaultWindowSettings;
  }

  get busy(): boolean {
    return this.starting || this.runningCall !== undefined;
  }

  stop(): void {
    this.turn += 1;
    this.runningCall?.controller.abort();
  }

  // The conversation ends (new chat, another chat opened, erase or log off): its grant goes.
  close(): void {
    this.stop();
    this.generation += 1;
    revokeDirectGrant(this.conversationId);
    this.grant = undefined;
  }

  private get ports(): ChatSessionDeps['ports'] {
    return this.deps.ports;
  }

  // The registered contributions that serve the chat's mode, in order; picked again only when
  // the mode changed.
  private serving(): readonly Contribution[] {
    if (this.servingFor?.mode !== this.mode)
      this.servingFor = { mode: this.mode, list: servingIn(this.deps.contributions ?? [], this.mode) };
    return this.servingFor.list;
  }

  private view(model = this.model): SessionView {
    return {
      conversationId: this.conversationId,
      mode: this.mode,
      model,
      vault: this.vault,
      viewSettings: this.viewSettings,
      thread: this.thread,
      keptId: this.kept?.id,
      sessionKey: this.sessionKey,
      notify: (notice) => this.notify(notice),
    };
  }

  private show(thread: ThreadState): void {
    this.thread = thread;
    this.deps.onThread?.(thread);
  }

  private notify(notice: ChatNotice): void {
    this.ports.notices.show(notice);
  }

  private renewGrant(): void {
    this.grant = renewDirectGrant(this.grant, this.conversationId);
  }

  private effortInForce(): 'auto' | 'quick' | 'thorough' | undefined {
    const health = (this.deps.health ?? {}) as { answer_effort_version?: unknown; thorough_providers?: unknown };
    if (health.answer_effort_version !== 1) return undefined;
    const effort = this.deps.answerEffort ?? 'auto';
    if (effort === 'thorough' && !this.modelConfig.thoroughProviders.includes(this.model)) return 'auto';
    return effort;
  }

  // The timer and abort stage of every call: the send, a re-ask and a comparison.
  private beginCall(onTimeout?: () => void): CallState {
    let end = () => undefined as void;
    const ended = new Promise<void>((resolve) => (end = resolve));
    const call: CallState = {
      turn: ++this.turn,
      generation: this.generation,
      controller: new AbortController(),
      timedOut: false,
      timer: undefined,
      ended,
      end,
    };
    this.runningCall = call;
    call.timer = setTimeout(() => {
      call.timedOut = true;
      onTimeout?.();
      call.controller.abort();
    }, replyTimeoutMs);
    return call;
  }

  private isStale(call: CallState): boolean {
    return call.turn !== this.turn || call.generation !== this.generation;
  }

  // Stopped by the user or by a replaced chat, not ended by the reply timer.
  private wasStopped(call: CallState): boolean {
    return this.isStale(call) && !call.timedOut;
  }

  private endCall(call: CallState): void {
    clearTimeout(call.timer);
    if (this.runningCall === call) this.runningCall = undefined;
    call.end();
  }

  // A send right after Stop waits for the stopped call to unwind instead of being refused; with
  // none unwinding there is nothing to wait for, and the send's checks stay in one step.
  private stoppedCallUnwinding(): Promise<void> | undefined {
    const call = this.runningCall;
    return call && this.wasStopped(call) ? call.ended : undefined;
  }

  // The call as a streamed reply sees it.
  private replyCall(call: CallState): ReplyCall {
    return {
      signal: call.controller.signal,
      isStale: () => this.isStale(call),
      wasStopped: () => this.wasStopped(call),
      timedOut: () => call.timedOut,
    };
  }

  // Each contribution's step before the send, in order, until one refuses or takes the turn.
  // The send counts as starting meanwhile, so a second press is refused as busy.
  private async beforeSend(
    text: string,
    attachments: readonly Attachment[],
    options: SendOptions,
  ): Promise<BeforeSendOutcome> {
    this.starting = true;
    try {
      let current = options;
      const view = this.view();
      for (const contribution of this.serving()) {
        if (!contribution.beforeSend) continue;
        const outcome = await contribution.beforeSend({ ...view, text, attachments, options: current });
        if (outcome.kind !== 'go') return outcome;
        current = outcome.options ?? current;
      }
      return { kind: 'go', options: current };
    } finally {
      this.starting = false;
    }
  }

  async sendMessage(text: string, attachments: Attachment[] = [], options: SendOptions = {}): Promise<SendResult> {
    // The refusal's line, where the table gives it one; its dialog is opened where the screen
    // hears the result.
    const refuse = (reason: RefusalCode): SendResult => {
      const line = refusalLine(reason);
      if (line) this.deps.onErrorLine?.(line, reason);
      return { status: 'refused', reason };
    };
    if (this.deps.firstRunDone && !this.deps.firstRunDone()) return refuse('first-run');
    if (this.deps.isOnline && !this.deps.isOnline()) return refuse('offline');
    const view = this.view();
    for (const contribution of this.serving()) {
      const reason = contribution.refuses?.(view);
      if (reason) return refuse(reason);
    }
    const unwinding = this.stoppedCallUnwinding();
    if (unwinding) await unwinding;
    if (!this.ready || this.busy || this.readingAttachment) return refuse('busy');
    const kloak = this.mode === 'protected';
    if (
      !options.skipConsent &&
      usesOutsideModelInKloak(this.mode, this.model) &&
      !hasKloakConsent(this.deps.storage, this.model)
    ) {
      this.starting = true;
      let confirmed = false;
      try {
        confirmed = await this.deps.askKloakConsent(this.model);
      } finally {
        this.starting = false;
      }
      if (!confirmed) {
        this.model = ownModel;
        return refuse('consent');
      }
      storeKloakConsent(this.deps.storage, this.model);
      return this.sendMessage(text, attachments, { ...options, skipConsent: true });
    }
    const photos = attachments.filter(isImageAttachment);
    if (photos.length >= 2 && (kloak || isOutsideModel(this.model))) return refuse('second-photo');
    for (const photo of photos) {
      const asImage =
        !kloak &&
        (canSendPhotoAsImage(this.mode, this.model, photo) || (isOutsideModel(this.model) && Boolean(photo.image)));
      if (isUnreadablePhoto(photo) && !asImage) return refuse(photo.image ? 'photo-vision' : 'unreadable-photo');
    }
    const documents = attachments.filter((a) => !isImageAttachment(a));
    // A chat kept from this turn may take its title from the attached document.
    if (!this.kept && documents.length > 0) this.titleDocument ??= documents[0].text;
    const before = await this.beforeSend(text, attachments, options);
    if (before.kind === 'refuse') return refuse(before.reason);
    if (before.kind === 'answer') return this.answerInstead(text, before.answer);
    options = before.options ?? options;
    if (!kloak && !this.grant) this.grant = mintDirectGrant(this.conversationId);
    if (kloak && this.modelConfig.directEnabled && attachments.length === 0 && isExactLookupRequest(text))
      return refuse('exact-lookup');
    const prompt = buildPrompt(text, attachments, {
      maxFileChars: isOutsideModel(this.model) ? largeFileLimit : defaultFileLimit,
    });
    if (!prompt.raw) return refuse('empty');
    let reviewed: { review: ReviewChoices | undefined; scrubber: Scrubber } | undefined;
    // A second press while the review dialog is open is ignored like one during the send.
    this.starting = true;
    // The user's message shows while the findings are looked for; the turn still starts from
    // the thread as it was, and a send that goes no further takes the message off again.
    const shown = this.thread;
    this.deps.onThread?.(withUserMessage(shown, prompt.display));
    try {
      reviewed = kloak
        ? await this.reviewPrompt(prompt, documents[0] ?? photos[0])
        : { review: undefined, scrubber: this.deps.scrubber };
    } finally {
      this.starting = false;
      if (!reviewed && this.thread === shown) this.deps.onThread?.(shown);
    }
    if (!reviewed) return refuse('review-cancelled');
    if (options.confirmedReview)
      return this.recordReviewAsk(text, prompt, attachments, reviewed.scrubber, reviewed.review);
    return this.runTurn(text, prompt, attachments, reviewed.scrubber, reviewed.review, options);
  }

  // Kloak Chat: a fresh scrubber looks for findings; an attached document or photo (its text
  // read on the device), or a finding that needs it, opens the review. Nothing when the user
  // cancelled it.
  private async reviewPrompt(
    prompt: Prompt,
    attached: Attachment | undefined,
  ): Promise<{ review: ReviewChoices | undefined; scrubber: Scrubber } | undefined> {
    const fresh = this.deps.freshScrubber?.() ?? this.deps.scrubber;
    const findings = await fresh.collectWithDetector(
      prompt.raw,
      this.vault,
      this.viewSettings,
      this.deps.contextualDetector,
    );
    // Without a dialog the turn still goes through the fresh scrubber: it holds the protected
    // terms that were found, which the shared one may not have yet.
    if (findings.length === 0 || !(attached || (this.deps.needsReview ?? defaultNeedsReview)(findings)))
      return { review: undefined, scrubber: fresh };
    const choices = await this.ports.review.choose({
      findings,
      raw: prompt.raw,
      vault: this.vault,
      attached: attached && { name: attached.name },
    });
    if (!choices) return undefined;
    // The turn is masked by a scrubber made after the review: it holds every phrase the user
    // protected there, so the review's preview is what leaves.
    const after = this.deps.freshScrubber?.(choices.addedTerms) ?? fresh;
    return { review: choices, scrubber: after };
  }

  // A turn a contribution took over (a question about a file read in full, answered from its
  // review): the user's turn enters the thread as usual and the answer follows as the assistant's.
  private async answerInstead(
    text: string,
    answerWith: (input: FollowUpQuestion) => Promise<string>,
  ): Promise<SendResult> {
    const prompt = buildPrompt(text, [], { maxFileChars: defaultFileLimit });
    const scrubber =
      this.mode === 'protected' ? (this.deps.freshScrubber?.() ?? this.deps.scrubber) : this.deps.scrubber;
    const state = this.beginTurn(text, prompt, [], scrubber, undefined, {});
    try {
      const prepared = await this.prepareStage(state);
      if (!prepared) return { status: 'stopped' };
      const answer = await answerWith({
        question: text,
        conversationId: this.conversationId,
        mode: this.mode,
        wireHistory: prepared.thread.wireHistory.slice(0, -1),
        vault: this.vault,
        grant: this.grant,
        signal: state.call.controller.signal,
      });
      if (this.wasStopped(state.call)) return { status: 'stopped' };
      if (!cleanReplyForWire(answer).trim()) throw new ChatTurnError('empty_reply');
      const next = this.withAnswer(answer);
      this.show(next);
      await this.saveThread(this.viewSettings, next, this.mode);
      return { status: 'sent' };
    } catch (error) {
      return await this.settleSend(state, { kind: 'failed', error });
    } finally {
      this.endTurn(state);
    }
  }

  private async recordReviewAsk(
    typed: string,
    prompt: Prompt,
    attachments: Attachment[],
    scrubber: Scrubber,
    review: ReviewChoices | undefined,
  ): Promise<SendResult> {
    const state = this.beginTurn(typed, prompt, attachments, scrubber, review, {});
    try {
      return (await this.prepareStage(state)) ? { status: 'sent' } : { status: 'stopped' };
    } catch (error) {
      return await this.settleSend(state, { kind: 'failed', error });
    } finally {
      this.endTurn(state);
    }
  }

  private async runTurn(
    typed: string,
    prompt: Prompt,
    attachments: Attachment[],
    scrubber: Scrubber,
    review: ReviewChoices | undefined,
    options: SendOptions,
  ): Promise<SendResult> {
    const state = this.beginTurn(typed, prompt, attachments, scrubber, review, options);
    try {
      return await this.settleSend(state, await this.sendVerdict(state));
    } finally {
      this.endTurn(state);
    }
  }

  // The send's reply: the user's turn prepared and fitted, then the call made and streamed. A
  // turn stopped while it was prepared is `stopped`; a failure on the way is `failed`.
  private async sendVerdict(state: TurnState): Promise<ReplyVerdict> {
    try {
      const prepared = await this.prepareStage(state);
      if (!prepared) return { kind: 'stopped' };
      const fitted = await this.fitStage(state.call, prepared.thread.wireHistory, prepared.result);
      return await this.streamStage(state, prepared.result, fitted);
    } catch (error) {
      return { kind: 'failed', error };
    }
  }

  private settleSend(state: TurnState, verdict: ReplyVerdict): Promise<SendResult> {
    return settleReply(verdict, this.replyCall(state.call), this.sendEnds(state), state.picture?.timedOutWhileWaiting);
  }

  // What a send does with each end of its reply: the answer, a reply with nothing to keep
  // (its miss shows as the answer), a stop, and a failure.
  private sendEnds(state: TurnState): ReplyEnds<SendResult> {
    return {
      reply: (text, events) => this.finishStage(state, text, events),
      empty: async () => {
        this.show(this.withFailure(texts.miss()));
        await this.saveThread(this.viewSettings, this.thread, this.mode);
        return {
          status: 'failed',
          code: failureCodes.emptyReply,
          error: new ChatTurnError('empty_reply'),
          replyText: texts.miss(),
        };
      },
      stopped: () => ({ status: 'stopped' }),
      failed: (failure, error) => this.failStage(state, failure, error),
    };
  }

  private beginTurn(
    typed: string,
    prompt: Prompt,
    attachments: Attachment[],
    scrubber: Scrubber,
    review: ReviewChoices | undefined,
    options: SendOptions,
  ): TurnState {
    const kloak = this.mode === 'protected';
    const ownDirect = !kloak && !isOutsideModel(this.model);
    const picture = kloak ? undefined : pictureWaitFor(options);
    const call = this.beginCall(() => {
      if (picture) picture.timedOutWhileWaiting = picture.waiting;
    });
    return {
      call,
      kloak,
      ownDirect,
      typed,
      prompt,
      attachments,
      scrubber,
      review,
      options,
      before: this.thread,
      model: this.model,
      picture,
      key: {},
      turnAdded: false,
      reply: '',
      sent: undefined,
    };
  }

  private setPictureWait(picture: PictureWait, on: boolean): void {
    if (on === picture.waiting) return;
    picture.waiting = on;
    if (on) picture.shown = true;
    this.deps.onPictureWait?.(on ? picture.kind : undefined);
  }

  private expectsPicture(state: TurnState): boolean {
    const history = reuseHistory(state.before);
    const priorAnswer = history.at(-1)?.role === 'assistant' ? history.at(-1)!.content : undefined;
    const priorUser = history.findLast((m) => m.role === 'user')?.content;
    return expectsPicture(state.typed, priorAnswer, priorUser, Boolean(state.options.image));
  }

  // The user's turn is masked, appended and saved before anything is sent. Nothing when the
  // turn was stopped meanwhile.
  private async prepareStage(state: TurnState): Promise<{ thread: ThreadState; result: SealedPayload } | undefined> {
    const { call, kloak, before, prompt } = state;
    if (state.picture && state.ownDirect && this.expectsPicture(state)) this.setPictureWait(state.picture, true);
    else this.deps.onStatus?.('thinking');
    this.show(withUserMessage(before, prompt.display));
    const { result, state: next } = await prepareTurn(
      state.scrubber,
      prompt.raw,
      this.vault,
      this.viewSettings,
      before,
      kloak ? this.deps.contextualDetector : this.deps.heuristicDetector,
      kloak
        ? { acceptProposals: state.review?.acceptProposals, ignoreOriginals: state.review?.ignoreOriginals }
        : { asWritten: true },
    );
    if ((call.controller.signal.aborted || this.isStale(call)) && !call.timedOut) {
      this.show(before);
      return undefined;
    }
    let thread = next;
    if (state.attachments.length > 0) {
      const display = [...thread.displayHistory];
      display[display.length - 1] = { role: 'user', content: prompt.display };
      thread = { ...thread, displayHistory: display };
    }
    this.show(thread);
    state.turnAdded = true;
    const added = { ...this.view(state.model), options: state.options, turnKey: state.key };
    for (const contribution of this.serving()) contribution.onTurnAdded?.(added);
    await this.saveThread(this.viewSettings, thread, this.mode);
    if (!kloak) this.renewGrant();
    return { thread, result };
  }

  // Fits the history, whose last message is the turn as the thread holds it, to the window of
  // the chosen model. The brief call goes through the conversation's gate with thinking off.
  private async fitStage(call: CallState, wire: readonly WireMessage[], result: SealedPayload): Promise<FittedTurn> {
    const kloak = this.mode === 'protected';
    const project = await projectForTurn(
      this.deps.project?.(),
      this.mode,
      this.deps.scrubber,
      this.vault,
      this.viewSettings,
      this.deps.contextualDetector,
    );
    if (project.status === 'not_sent' && project.reason === 'not_sealed')
      this.notify({ code: 'instructions-not-sent', text: texts.instructionsNotSent() });
    const projectField = project.status === 'sealed' ? project.project : undefined;
    const window = turnWindow(
      isOutsideModel(this.model),
      projectField ? rawTextOf(projectField.instructions) : '',
      this.windowSettings,
    );
    if (needsCompression(wire, window, this.windowSettings)) this.deps.onStatus?.('thinking', progressNote);
    const fitted = await compressContext({
      wireHistory: wire,
      windowTokens: window,
      sealBriefRequest: (t) => this.deps.scrubber.scrub(t, this.vault, this.viewSettings),
      stream: (input) =>
        this.callGate(input.result, input.wireHistory, { thinking: false, signal: call.controller.signal }),
      settings: this.windowSettings,
    });
    const shown = texts.contextNotices(fitted.notices);
    if (shown) this.notify({ code: 'context-fitted', text: shown });
    if (kloak) {
      // A clipped turn is sealed again and sent clipped.
      const sealed = resealClippedTurn({ original: result, wireHistory: fitted.wireHistory, vault: this.vault });
      return { wire: fitted.wireHistory, sealed, project: projectField };
    }
    // Direct Chat sends the newest turn as written, in full; only the earlier turns are fitted.
    const turn = wire[wire.length - 1];
    return {
      wire: [...fitted.wireHistory.slice(0, -1), { role: 'user', content: turn.content }],
      sealed: result,
      project: projectField,
    };
  }

  // The turn's request: the history and the fields the contributions add, in their order. The
  // photos, recalled chats and the reminder offer's reader go with a send only.
  private async requestOf(turn: RequestTurn, wire: readonly WireMessage[]): Promise<TurnRequest> {
    let request: TurnRequest = { wireHistory: wire };
    for (const contribution of this.serving())
      if (contribution.requestFields) request = { ...request, ...(await contribution.requestFields(turn, request)) };
    return request;
  }

  private requestTurn(
    kind: RequestTurn['kind'],
    fitted: FittedTurn,
    prompt: string,
    options: SendOptions,
    turnKey: object,
  ): RequestTurn {
    return {
      ...this.view(),
      kind,
      prompt,
      sealedText: rawTextOf(fitted.sealed),
      options,
      scrubber: this.deps.scrubber,
      detector: this.mode === 'protected' ? this.deps.contextualDetector : undefined,
      naturalWriting: this.deps.naturalWriting,
      settings: this.deps.storage,
      projectChats: kind === 'send' ? this.deps.recallScope?.() : undefined,
      turnKey,
    };
  }

  // The fields every turn sends alike: the effort and thinking in force and the project field,
  // beside the request and the session's own callbacks.
  private turnCall(
    call: CallState,
    fitted: FittedTurn,
    request: TurnRequest,
    own: TurnFields = {},
  ): AsyncIterable<string> {
    const { wireHistory, ...contributed } = request;
    const thorough = this.effortInForce() === 'thorough' && !isOutsideModel(this.model);
    return this.callGate(fitted.sealed, wireHistory, {
      thinking: thorough,
      signal: call.controller.signal,
      project: fitted.project,
      ...contributed,
      ...own,
    });
  }

  // The callbacks only a sent turn carries; the picture wait stands in for the phases while it
  // shows, and a contribution hears the picture events of a call that is not stale.
  private sendCallbacks(state: TurnState, heard: TurnFields['onPicture']): TurnFields {
    const { call, options, picture } = state;
    return {
      onPicture: picture
        ? (event) => {
            if (this.isStale(call)) return;
            heard?.(event);
            if (event === 'question') return;
            if (picture.kind === 'make' && options.candidateImage && !options.image) picture.kind = 'edit';
            this.setPictureWait(picture, pictureWaitShows(true, state.reply));
          }
        : undefined,
      onStatus: (phase: string, caption?: string) => {
        if (!this.isStale(call) && !picture?.waiting) this.deps.onStatus?.(phase, caption);
      },
    };
  }

  private async gateStage(
    state: TurnState,
    result: SealedPayload,
    fitted: FittedTurn,
    listeners: ReplyListeners,
  ): Promise<AsyncIterable<string>> {
    const turn = this.requestTurn('send', fitted, state.prompt.raw, state.options, state.key);
    const request = await this.requestOf(turn, fitted.wire);
    state.sent = { result, wire: fitted.wire, bodyFields: request.bodyFields };
    return this.turnCall(state.call, fitted, request, {
      ...this.sendCallbacks(state, request.onPicture),
      ...listeners,
    });
  }

  private streamStage(state: TurnState, result: SealedPayload, fitted: FittedTurn): Promise<ReplyVerdict> {
    let first = true;
    const { picture } = state;
    const screenText = new ScreenText();
    const open = (listeners: ReplyListeners) => this.gateStage(state, result, fitted, listeners);
    return streamReply(open, this.replyCall(state.call), {
      onPiece: (textSoFar, { hint }) => {
        state.reply = textSoFar;
        if (picture?.waiting && !pictureWaitShows(true, state.reply)) this.setPictureWait(picture, false);
        if (first && !picture?.waiting) {
          first = false;
          this.deps.onStatus?.('forming');
        }
        const reply = state.reply;
        this.deps.onPieces?.(() => screenText.of(reply, hint));
      },
      finish: (text, { hint, done }) => {
        const final = formatByWritingHint(text, hint, true);
        return done?.replyClipped ? repairClippedEnding(final) : final;
      },
      echoOf: [state.prompt.display, state.prompt.raw],
      forkCounts: true,
    });
  }

  // The thread with a failure's text as the answer: shown and kept, but not a reply.
  private withFailure(text: string): ThreadState {
    return markEnding(this.withAnswer(text), 'failed');
  }

  // The thread with the text appended as the assistant's answer.
  private withAnswer(text: string): ThreadState {
    return appendAssistantTurn(text, this.vault, this.viewSettings, this.thread, {
      asWritten: this.mode === 'open_research',
    });
  }

  // The reply becomes the answer, with its extras, and the turn is saved.
  private async finishStage(state: TurnState, text: string, events: ReplyEvents): Promise<SendResult> {
    const { kloak, options, sent } = state;
    const next = markForkOk(attachSources(this.withAnswer(text), events.sources), events.done?.forkOk);
    this.show(next);
    if (events.done?.contextClipped) this.deps.onContextClipped?.();
    this.lastReplyReference = (kloak ? this.deps.kloakGate : this.deps.directGate).takeReplyReference();
    const index = next.displayHistory.length - 1;
    if (events.images?.length && !kloak) this.deps.onImages?.(index, events.images);
    const done = { ...this.view(state.model), options, turnKey: state.key, index, done: events.done };
    for (const contribution of this.serving()) contribution.onDone?.(done);
    await this.saveThread(this.viewSettings, next, this.mode);
    if (sent && (!kloak || isOutsideModel(this.model))) {
      this.compareStore.set(index, {
        provider: this.model,
        result: sent.result,
        wireBefore: sent.wire.slice(0, -1),
        image: options.image,
        effort: this.effortInForce(),
        bodyFields: sent.bodyFields,
      });
    }
    return { status: 'sent' };
  }

  // A failed turn: its text becomes the answer once the user's turn is in the thread, else the
  // thread goes back as it was; the error line says it either way.
  private async failStage(state: TurnState, failure: ChatFailure, error: unknown): Promise<SendResult> {
    const { before } = state;
    if (error instanceof FailClosedError) this.deps.onHeld?.(this.conversationId);
    const replyText = failureReplyText(failure, this.model);
    if (state.turnAdded) {
      this.show(this.withFailure(replyText));
      await this.saveThread(this.viewSettings, this.thread, this.mode);
    } else {
      this.show(before);
    }
    this.deps.onErrorLine?.(failureErrorLine(failure, this.model, state.turnAdded), failure.code);
    return { status: 'failed', code: failure.code, error, replyText };
  }

  private endTurn(state: TurnState): void {
    this.endCall(state.call);
    if (!state.picture?.shown) return;
    const last = this.thread.displayHistory.at(-1);
    this.deps.onPictureWait?.(
      undefined,
      pictureWaitEndAnnouncement(
        state.call.controller.signal.aborted && !state.call.timedOut,
        last?.role === 'assistant' ? last.content : undefined,
      ),
    );
  }

  // `provider` is the model that answers: the session's own, or the one of a comparison.
  private callGate(
    result: SealedPayload,
    wireHistory: readonly WireMessage[],
    fields: TurnFields,
    provider: string = this.model,
  ): AsyncIterable<string> {
    const base = {
      result,
      wireHistory,
      model: 'private-chat',
      vault: this.vault,
      persona: this.deps.persona,
      answerEffort: this.effortInForce(),
      naturalWriting: this.deps.naturalWriting,
      ...fields,
    };
    const researchProvider = isOutsideModel(provider) ? provider : undefined;
    if (this.mode === 'protected')
      return this.deps.kloakGate.sendChat({ ...base, webSearch: this.deps.kloakWebSearch, researchProvider });
    return this.deps.directGate.send({
      ...base,
      conversationId: this.conversationId,
      grant: this.grant,
      researchProvider,
    });
  }

  private newKeptChat(thread: ThreadState): KeptChat {
    return {
      id: (this.deps.randomId ?? (() => crypto.randomUUID()))(),
      title:
        this.chosenTitle ??
        deriveTitle(thread.displayHistory, new Date((this.deps.now ?? Date.now)()), {
          mode: this.mode,
          extractedText: this.titleDocument,
        }),
      createdAt: (this.deps.now ?? Date.now)(),
      kind: 'chat',
      favourite: false,
    };
  }

  // Run after each change of the thread.
  async saveThread(settings: ViewSettings, thread: ThreadState, mode: ConversationMode): Promise<boolean> {
    if (!this.kept && mode === 'open_research' && thread.displayHistory.some((m) => m.role === 'user'))
      this.kept = this.newKeptChat(thread);
    if (!this.kept || !this.deps.saveChat) return false;
    try {
      return await this.deps.saveChat(
        serializeConversation(this.vault, settings, thread, mode, this.kept.id),
        this.kept,
      );
    } catch {
      return false;
    }
  }

  // "Keep Chat" for a Kloak chat: kept only when the user chooses it.
  async keepChat(): Promise<boolean> {
    if (this.kept || !this.deps.askKeepChat) return Boolean(this.kept);
    if (!(await this.deps.askKeepChat())) return false;
    this.kept = this.newKeptChat(this.thread);
    const ok = await this.saveThread(this.viewSettings, this.thread, this.mode);
    if (!ok) {
      this.kept = undefined;
      this.deps.onErrorLine?.(texts.keepFailed(), 'keep-failed');
    }
    return ok;
  }

  /** The title the user gave in the title bar; a kept chat is saved with it at once. */
  async rename(title: string): Promise<boolean> {
    if (!this.kept) {
      this.chosenTitle = title;
      return true;
    }
    const before = this.kept;
    this.kept = { ...before, title };
    const ok = await this.saveThread(this.viewSettings, this.thread, this.mode);
    if (!ok && this.kept.title === title) this.kept = before;
    return ok;
  }

  /** Marks a kept chat as a favourite, or no longer. */
  async setFavourite(favourite: boolean): Promise<boolean> {
    if (!this.kept) return false;
    const before = this.kept;
    this.kept = { ...before, favourite };
    const ok = await this.saveThread(this.viewSettings, this.thread, this.mode);
    if (!ok && this.kept.favourite === favourite) this.kept = before;
    return ok;
  }

  // The thread as it was before a re-ask, shown and saved again; not once the chat was replaced.
  private async restore(call: CallState, thread: ThreadState): Promise<void> {
    if (call.generation !== this.generation) return;
    this.show(thread);
    await this.saveThread(this.viewSettings, thread, this.mode);
  }

  async reask(index: number): Promise<SendResult> {
    const message = this.thread.displayHistory[index];
    const truncated = truncateThread(this.thread, index);
    if (!message || message.role !== 'assistant' || !truncated.displayHistory.some((m) => m.role === 'user'))
      return { status: 'refused', reason: 'not-an-answer' };
    this.stop();
    const before = this.thread;
    this.show(truncated);
    await this.saveThread(this.viewSettings, truncated, this.mode);
    const lastUserAt = truncated.wireHistory.findLastIndex((m) => m.role === 'user');
    const lastUser = truncated.wireHistory[lastUserAt];
    const kloak = this.mode === 'protected';
    const call = this.beginCall();
    // The call opens once the turn is sealed and fitted; a failure on the way is its verdict.
    const open = async () => {
      const sealed = this.deps.scrubber.scrub(
        lastUser.content,
        this.vault,
        this.viewSettings,
        [],
        kloak ? {} : { failClosed: false },
      );
      if (!kloak) this.renewGrant();
      // In Kloak Chat the turn is fitted as sealed now, so a value masked only this time is
      // masked in the clipped turn too.
      const wire = truncated.wireHistory
        .slice(0, lastUserAt + 1)
        .map((m, i) => (kloak && i === lastUserAt ? { ...m, content: sealed.scrubbed } : m));
      const fitted = await this.fitStage(call, wire, sealed);
      const turn = this.requestTurn('reask', fitted, lastUser.content, {}, {});
      return this.turnCall(call, fitted, await this.requestOf(turn, fitted.wire));
    };
    try {
      const verdict = await streamReply(open, this.replyCall(call), { echoOf: [lastUser.content] });
      // A stopped or failed re-ask gives the thread back as it was; a reply with nothing to keep
      // fails as a miss.
      return await settleReply<SendResult>(verdict, this.replyCall(call), {
        reply: async (text) => {
          this.show(this.withAnswer(text));
          await this.saveThread(this.viewSettings, this.thread, this.mode);
          return { status: 'sent' };
        },
        stopped: async () => {
          await this.restore(call, before);
          return { status: 'stopped' };
        },
        failed: async ({ code }, error) => {
          await this.restore(call, before);
          this.deps.onErrorLine?.(call.timedOut ? texts.timeout() : texts.miss(), code);
          return { status: 'failed', code, error };
        },
      });
    } finally {
      this.endCall(call);
    }
  }

  async compareWith(index: number, provider: string): Promise<Alternative | undefined> {
    const entry = this.compareStore.get(index);
    if (this.mode !== 'open_research' || !entry || entry.provider === provider || this.busy) return undefined;
    const call = this.beginCall();
    const id = `${provider}-${(this.deps.now ?? Date.now)()}`;
    const open = () => {
      this.renewGrant();
      const effort =
        entry.effort === 'thorough' && !this.modelConfig.thoroughProviders.includes(provider) ? 'auto' : entry.effort;
      const fields = {
        thinking: false,
        answerEffort: effort,
        image: entry.image,
        bodyFields: entry.bodyFields,
        signal: call.controller.signal,
      };
      return this.callGate(entry.result, [...entry.wireBefore, { role: 'user', content: '' }], fields, provider);
    };
    let alternative: Alternative | undefined;
    try {
      const verdict = await streamReply(open, this.replyCall(call));
      const failedWith = (error: string): Alternative => ({ id, provider, content: '', status: 'error', error });
      alternative = await settleReply<Alternative | undefined>(verdict, this.replyCall(call), {
        reply: (text) => ({ id, provider, content: cleanReplyForWire(text).trim(), status: 'done', error: '' }),
        empty: () => failedWith(texts.noReply()),
        stopped: () => undefined,
        failed: (failure) => failedWith(compareFailureText(failure)),
      });
    } finally {
      this.endCall(call);
    }
    if (!alternative) return undefined;
    this.alternatives.set(index, [...(this.alternatives.get(index) ?? []), alternative]);
    return alternative;
  }
}
