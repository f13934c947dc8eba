// The road of one turn, from the composer to the service and back into the thread. The main
// chat screen owns a session and draws what it reports; the rules live here.
import {
  FailClosedError,
  PlaceholderVault,
  defaultViewSettings,
  isFloorType,
  type Finding,
  type NameDetector,
  type SealedPayload,
  type Scrubber,
  type ViewSettings,
} from '../kloak/index';
import { ChatCapacityError, ChatPlanError } from './errors';
import type { ChatDone, SourceLink, WritingHint } from './events';
import type { DirectGate, KloakGate } from './gates';
import { mintDirectGrant, renewDirectGrant, revokeDirectGrant, type DirectGrant } from './grants';
import {
  isDeepReviewFollowUp,
  mergeSnippetNote,
  offerReminder,
  openChatSnippets,
  photoShelf as emptyShelf,
  reviewFindings as defaultReview,
  voiceRequestField,
  type PhotoShelf,
  type ReviewChoices,
} from './hooks';
import {
  hasKloakConsent,
  isExactLookupRequest,
  isOutsideModel,
  modelConfigFromHealth,
  modelTitle,
  ownModel,
  storeKloakConsent,
  usesOutsideModelInKloak,
  type ModelConfig,
} from './models';
import {
  asksForDeepReview,
  buildPrompt,
  canSendPhotoAsImage,
  defaultFileLimit,
  isImageAttachment,
  isLongDocument,
  isScannedDocument,
  isUnreadablePhoto,
  largeFileLimit,
  type Attachment,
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
  markForkOk,
  prepareTurn,
  truncateThread,
  type ThreadState,
} from './thread';
import { serializeConversation, type ConversationMode, type ConversationRecord } from './record';
import { cleanReplyForWire } from './reply_text';
import { formatByWritingHint, repairClippedEnding } from './writing';
import { takeReplyReference } from './transport';
import {
  PictureQuestionLog,
  candidatePhoto,
  carriedPhoto,
  expectsPicture,
  pictureWaitEndAnnouncement,
  pictureWaitShows,
  suggestionPhoto,
  type HistoryEntry,
} from './picture';
import { pictureKind, type PictureKind } from './progress';
import { projectForTurn, type TurnProject } from './project';
import { rawTextOf } from '../kloak/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { texts } from './texts';
import type { ChatImage, WireMessage } from './request';
import type { ReminderOffer } from './hooks';

export const replyTimeoutMs = 600_000;

export type KeptChat = { id: string; title: string; createdAt: number; kind: 'chat'; favourite: boolean };

export type KeyValueStorage = { getItem(key: string): string | null; setItem(key: string, value: string): void };

export type ChatSessionDeps = {
  kloakGate: KloakGate;
  directGate: DirectGate;
  scrubber: Scrubber;
  // A fresh scrubber with the current detection setting and protected terms.
  freshScrubber?: () => Scrubber;
  contextualDetector?: NameDetector;
  heuristicDetector?: NameDetector;
  storage: KeyValueStorage;
  askKloakConsent: (model: string) => Promise<boolean>;
  askKeepChat?: () => Promise<boolean>;
  saveChat?: (record: ConversationRecord, meta: KeptChat) => Promise<boolean>;
  reviewFindings?: (input: {
    findings: Finding[];
    raw: string;
    vault: PlaceholderVault;
  }) => Promise<ReviewChoices | null>;
  needsReview?: (findings: Finding[]) => boolean;
  isOnline?: () => boolean;
  firstRunDone?: () => boolean;
  isReadOnly?: () => boolean;
  onHeld?: (conversationId: string) => void;
  // What the screen shows: the thread, the phase, the error line, notices and alerts.
  onThread?: (thread: ThreadState) => void;
  onStatus?: (phase: string, caption?: string) => void;
  onErrorLine?: (text: string) => void;
  onNotice?: (text: string) => void;
  onPieces?: (textSoFar: string) => void;
  // The picture wait: a kind while it shows, nothing when it ends (with the line to announce).
  onPictureWait?: (kind: PictureKind | undefined, announcement?: string) => void;
  photoShelf?: PhotoShelf;
  // The project of the open chat (or the one chosen for the next kept chat).
  project?: () => TurnProject | undefined;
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
  | { status: 'refused'; reason: string }
  | { status: 'failed'; error: unknown; replyText?: string };

export type SendOptions = {
  skipConsent?: boolean;
  image?: ChatImage;
  extraImages?: ChatImage[];
  candidateImage?: ChatImage;
  fromSuggestion?: boolean;
};

type CompareEntry = {
  provider: string;
  result: SealedPayload;
  wireBefore: WireMessage[];
  image?: ChatImage;
  effort?: string;
};
export type Alternative = { id: string; provider: string; content: string; status: 'done' | 'error'; error: string };

function defaultNeedsReview(findings: Finding[]): boolean {
  return findings.some((f) => f.source !== 'custom' || isFloorType(f.type));
}

const collapse = (text: string) => text.toLowerCase().replace(/\s+/g, ' ').trim();

function isEcho(reply: string, display: string, raw: string): boolean {
  const r = collapse(reply);
  return r.length > 8 && (r === collapse(display) || r === collapse(raw));
}

function failureReplyText(error: unknown, model: string, timedOut: boolean, timeoutText = texts.timeout()): string {
  const message = error instanceof Error ? error.message : String(error ?? '');
  if (error instanceof ChatCapacityError) return error.message;
  if ((error instanceof ChatPlanError && error.code === 'sign_in') || message.includes('chat HTTP 401'))
    return texts.signIn();
  if (
    (error instanceof ChatPlanError &&
      (error.code === 'provider_unavailable' || error.code === 'provider_not_allowed')) ||
    /upstream HTTP/i.test(message)
  ) {
    return isOutsideModel(model) ? texts.modelCouldNotAnswer(modelTitle(model)) : texts.couldNotComplete();
  }
  if (error instanceof ChatPlanError) return error.message;
  return timedOut ? timeoutText : texts.miss();
}

// The history as the photo rules read it: user messages as shown, answers as sent. Wire and
// display line up once system notes are left out.
function reuseHistory(thread: ThreadState): HistoryEntry[] {
  return thread.wireHistory
    .filter((m) => m.role !== 'system')
    .map((m, i) => ({
      role: m.role,
      content: m.role === 'user' ? (thread.displayHistory[i]?.content ?? m.content) : m.content,
    }));
}

function errorLineFor(error: unknown, replyText: string, turnAdded: boolean): string {
  let line: string;
  if (error instanceof FailClosedError) line = texts.notProtected();
  else if (error instanceof ChatCapacityError || error instanceof ChatPlanError) line = replyText;
  else if (
    replyText === texts.signIn() ||
    replyText === texts.couldNotComplete() ||
    replyText.endsWith('could not answer. Try Orvane, or send again.')
  )
    line = replyText;
  else line = turnAdded ? replyText : texts.unavailable();
  const lower = line.toLowerCase();
  if (lower.includes('iphone') && /sign in|expired|log in/.test(lower)) return texts.signIn();
  return line;
}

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
  readonly modelConfig: ModelConfig;
  readonly windowSettings: WindowSettings;
  private running: AbortController | undefined;
  private starting = false;
  private turn = 0;
  private generation = 0;
  private readonly compareStore = new Map<number, CompareEntry>();
  readonly alternatives = new Map<number, Alternative[]>();
  private comparing = false;
  private readonly pictureQuestions = new PictureQuestionLog();
  lastReplyReference: string | undefined;

  constructor(
    private readonly deps: ChatSessionDeps,
    mode: ConversationMode,
    conversationId: string,
  ) {
    this.mode = mode;
    this.vault = new PlaceholderVault(conversationId);
    this.modelConfig = modelConfigFromHealth(deps.health);
    this.windowSettings = deps.windowSettings ?? defaultWindowSettings;
    if (mode === 'open_research') this.grant = mintDirectGrant(conversationId);
  }

  get conversationId(): string {
    return this.vault.conversationId;
  }

  get busy(): boolean {
    return this.starting || this.running !== undefined;
  }

  stop(): void {
    this.turn += 1;
    this.running?.abort();
  }

  // The conversation ends (new chat, another chat opened, erase or log off): its grant goes.
  close(): void {
    this.stop();
    this.generation += 1;
    revokeDirectGrant(this.conversationId);
    this.grant = undefined;
  }

  private show(thread: ThreadState): void {
    this.thread = thread;
    this.deps.onThread?.(thread);
  }

  private effortInForce(): 'auto' | 'quick' | 'thorough' | undefined {
    const health = (this.deps.health ?? {}) as { answer_effort_version?: unknown; thorough_providers?: unknown };
    if (health.answer_effort_version !== 1) return undefined;
    const effort = this.deps.answerEffort ?? 'auto';
    if (effort === 'thorough' && !this.modelConfig.thoroughProviders.includes(this.model)) return 'auto';
    return effort;
  }

  private get shelf(): PhotoShelf {
    return this.deps.photoShelf ?? emptyShelf;
  }

  private photosAt(index: number): ChatImage[] {
    const image = this.shelf.find(this.conversationId, this.thread.displayHistory, index);
    return image ? [image] : [];
  }

  async sendMessage(text: string, attachments: Attachment[] = [], options: SendOptions = {}): Promise<SendResult> {
    const refuse = (reason: string, line?: string): SendResult => {
      if (line) this.deps.onErrorLine?.(line);
      return { status: 'refused', reason };
    };
    if (this.deps.firstRunDone && !this.deps.firstRunDone()) return refuse('first-run');
    if (this.deps.isOnline && !this.deps.isOnline()) return refuse('offline', texts.offline());
    if (this.deps.isReadOnly?.()) return refuse('read-only', texts.readOnly());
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
    const ownDirect = !kloak && !isOutsideModel(this.model);
    if (ownDirect && attachments.length === 0 && !options.image && !options.candidateImage) {
      const history = reuseHistory(this.thread);
      const photosAt = (i: number) => this.photosAt(i);
      const carried =
        (options.fromSuggestion
          ? suggestionPhoto(text, this.conversationId, history, photosAt, this.pictureQuestions)
          : undefined) ?? carriedPhoto(text, history, photosAt);
      const candidate = carried ? undefined : candidatePhoto(text, history, photosAt);
      options = { ...options, image: carried?.image, candidateImage: candidate?.image };
    }
    const photos = attachments.filter(isImageAttachment);
    if (!kloak && !options.image) {
      const images = photos.map((p) => p.image).filter((i): i is ChatImage => Boolean(i?.data));
      if (images.length > 0)
        options = {
          ...options,
          image: images[0],
          extraImages: options.extraImages ?? (images.length > 1 ? images.slice(1) : undefined),
        };
    }
    if (photos.length >= 2 && (kloak || isOutsideModel(this.model))) return refuse('second-photo', texts.secondPhoto());
    for (const photo of photos) {
      const asImage =
        !kloak &&
        (canSendPhotoAsImage(this.mode, this.model, photo) || (isOutsideModel(this.model) && Boolean(photo.image)));
      if (isUnreadablePhoto(photo) && !asImage)
        return refuse('unreadable-photo', photo.image ? texts.photoVision() : texts.attachPhotoAgain());
    }
    const documents = attachments.filter((a) => !isImageAttachment(a));
    if (documents.length === 0 && isDeepReviewFollowUp(text, this.conversationId, this.mode))
      return refuse('deep-review-follow-up');
    if (documents.some(isScannedDocument)) return refuse('scanned');
    const longDocument = documents.find((d) => isLongDocument(d.text));
    if (longDocument && !isOutsideModel(this.model)) {
      if (asksForDeepReview(text)) return refuse(longDocument.text.length > 40_000 ? 'too-large' : 'deep-review');
      this.deps.onNotice?.('deep-review-suggested');
    }
    if (!kloak && !this.grant) this.grant = mintDirectGrant(this.conversationId);
    if (kloak && this.modelConfig.directEnabled && attachments.length === 0 && isExactLookupRequest(text))
      return refuse('exact-lookup');
    const prompt = buildPrompt(text, attachments, {
      maxFileChars: isOutsideModel(this.model) ? largeFileLimit : defaultFileLimit,
    });
    if (!prompt.raw) return refuse('empty');
    let review: ReviewChoices | undefined;
    let turnScrubber = this.deps.scrubber;
    if (kloak) {
      const fresh = this.deps.freshScrubber?.() ?? this.deps.scrubber;
      const findings = await fresh.collectWithDetector(
        prompt.raw,
        this.vault,
        this.viewSettings,
        this.deps.contextualDetector,
      );
      if (findings.length > 0 && (documents.length > 0 || (this.deps.needsReview ?? defaultNeedsReview)(findings))) {
        const choices = await (this.deps.reviewFindings ?? defaultReview)({
          findings,
          raw: prompt.raw,
          vault: this.vault,
        });
        if (!choices) return refuse('review-cancelled');
        review = choices;
        turnScrubber = fresh;
      }
    }
    return this.runTurn(text, prompt, attachments, turnScrubber, review, options);
  }

  private async runTurn(
    typed: string,
    prompt: { raw: string; display: string },
    attachments: Attachment[],
    scrubber: Scrubber,
    review: ReviewChoices | undefined,
    options: SendOptions,
  ): Promise<SendResult> {
    const kloak = this.mode === 'protected';
    const ownDirect = !kloak && !isOutsideModel(this.model);
    const turn = ++this.turn;
    const generation = this.generation;
    const before = this.thread;
    const controller = new AbortController();
    this.running = controller;
    let timedOut = false;
    let turnAdded = false;
    const stale = () => turn !== this.turn || generation !== this.generation;
    const history = reuseHistory(before);
    const priorAnswer = history.at(-1)?.role === 'assistant' ? history.at(-1)!.content : undefined;
    const priorUser = [...history].reverse().find((m) => m.role === 'user')?.content;
    const photoCount = options.image ? 1 + (options.extraImages?.length ? 1 : 0) : 0;
    let pictureExpected = ownDirect && expectsPicture(typed, priorAnswer, priorUser, photoCount > 0);
    let kind = pictureKind(photoCount);
    let waiting = false;
    let waitShown = false;
    let candidateUsed = false;
    let pictureQuestion = false;
    let timedOutWaiting = false;
    let reply = '';
    const setWaiting = (on: boolean) => {
      if (on === waiting) return;
      waiting = on;
      if (on) waitShown = true;
      this.deps.onPictureWait?.(on ? kind : undefined);
    };
    if (pictureExpected) setWaiting(true);
    else this.deps.onStatus?.('thinking');
    this.show({ ...before, displayHistory: [...before.displayHistory, { role: 'user', content: prompt.display }] });
    const timer = setTimeout(() => {
      timedOut = true;
      timedOutWaiting = waiting;
      controller.abort();
    }, replyTimeoutMs);
    try {
      const { result, state } = await prepareTurn(
        scrubber,
        prompt.raw,
        this.vault,
        this.viewSettings,
        before,
        kloak ? this.deps.contextualDetector : this.deps.heuristicDetector,
        kloak
          ? { acceptProposals: review?.acceptProposals, ignoreOriginals: review?.ignoreOriginals }
          : { asWritten: true },
      );
      if (controller.signal.aborted || stale()) {
        if (!timedOut) {
          this.show(before);
          return { status: 'stopped' };
        }
      }
      let thread = state;
      if (attachments.length > 0) {
        const display = [...thread.displayHistory];
        display[display.length - 1] = { role: 'user', content: prompt.display };
        thread = { ...thread, displayHistory: display };
      }
      this.show(thread);
      turnAdded = true;
      if (ownDirect && options.image)
        this.shelf.remember(
          this.conversationId,
          thread.displayHistory.length - 1,
          thread.displayHistory.at(-1)!.content,
          options.image,
        );
      await this.saveThread(this.viewSettings, thread, this.mode);
      if (!kloak) this.grant = renewDirectGrant(this.grant, this.conversationId);
      const outside = isOutsideModel(this.model);
      const project = await projectForTurn(
        this.deps.project?.(),
        this.mode,
        this.deps.scrubber,
        this.vault,
        this.viewSettings,
        this.deps.contextualDetector,
      );
      if (project.status === 'not_sent' && project.reason === 'not_sealed')
        this.deps.onNotice?.(texts.instructionsNotSent());
      const projectField = project.status === 'sealed' ? project.project : undefined;
      const window = turnWindow(outside, projectField ? rawTextOf(projectField.instructions) : '', this.windowSettings);
      if (needsCompression(thread.wireHistory, window, this.windowSettings))
        this.deps.onStatus?.('thinking', progressNote);
      const briefGate = (input: { result: unknown; wireHistory: WireMessage[] }) =>
        this.callGate(input.result, input.wireHistory, { thinking: false, signal: controller.signal });
      const fitted = await compressContext({
        wireHistory: kloak ? thread.wireHistory : thread.wireHistory,
        windowTokens: window,
        sealBriefRequest: (t) => this.deps.scrubber.scrub(t, this.vault, this.viewSettings),
        stream: briefGate,
        settings: this.windowSettings,
      });
      let wireToSend = fitted.wireHistory;
      let sendResult = result;
      if (kloak)
        sendResult = resealClippedTurn({ original: result, wireHistory: fitted.wireHistory, vault: this.vault });
      else
        wireToSend = [
          ...fitted.wireHistory.slice(0, -1),
          { role: 'user', content: thread.wireHistory[thread.wireHistory.length - 1].content },
        ];
      if (fitted.note) this.deps.onNotice?.(fitted.note);
      const voice = await voiceRequestField({ mode: this.mode });
      if (!kloak && this.deps.storage.getItem(STORAGE_KEYS.openHistoryContext) !== '0') {
        const { brief } = await openChatSnippets(
          prompt.raw,
          attachments.filter((a) => !isImageAttachment(a)),
          { excludeId: this.kept?.id },
        );
        if (brief) wireToSend = mergeSnippetNote(wireToSend, brief);
      }
      let hint: WritingHint | undefined;
      let done: ChatDone | undefined;
      let sources: SourceLink[] | undefined;
      let first = true;
      const effort = this.effortInForce();
      const stream = this.callGate(sendResult, wireToSend, {
        thinking: effort === 'thorough' && !outside,
        signal: controller.signal,
        voice: voice.voice,
        project: projectField,
        image: options.image,
        extraImages: options.extraImages,
        candidateImage: options.image ? undefined : options.candidateImage,
        onPicture: (event: 'picture' | 'question') => {
          if (stale()) return;
          if (event === 'question') {
            pictureQuestion = true;
            return;
          }
          pictureExpected = true;
          if (kind === 'make' && options.candidateImage && !options.image) {
            kind = 'edit';
            candidateUsed = true;
          }
          setWaiting(pictureWaitShows(true, reply));
        },
        onWriting: (h: WritingHint) => {
          hint = h;
        },
        onDone: (d: ChatDone) => {
          done = d;
        },
        onSources: (s: SourceLink[]) => {
          sources = s;
        },
        // The picture wait stands in for the phases while it shows.
        onStatus: (phase: string, caption?: string) => {
          if (!stale() && !waiting) this.deps.onStatus?.(phase, caption);
        },
      });
      for await (const piece of stream) {
        if (stale()) break;
        reply += piece;
        if (waiting && !pictureWaitShows(true, reply)) setWaiting(false);
        if (first && !waiting) {
          first = false;
          this.deps.onStatus?.('forming');
        }
        this.deps.onPieces?.(cleanReplyForWire(formatByWritingHint(reply, hint, false)));
      }
      if (stale() && !timedOut) return { status: 'stopped' };
      if (controller.signal.aborted) throw timedOut ? new Error('timeout') : new DOMException('Aborted', 'AbortError');
      let final = formatByWritingHint(reply, hint, true);
      if ((done as ChatDone | undefined)?.replyClipped) final = repairClippedEnding(final);
      if (
        (!cleanReplyForWire(final).trim() && !/(^|\n)::fork/.test(final)) ||
        isEcho(final, prompt.display, prompt.raw)
      ) {
        this.show(appendAssistantTurn(texts.miss(), this.vault, this.viewSettings, this.thread, { asWritten: !kloak }));
        await this.saveThread(this.viewSettings, this.thread, this.mode);
        return { status: 'failed', error: new Error('empty reply'), replyText: texts.miss() };
      }
      let next = appendAssistantTurn(final, this.vault, this.viewSettings, this.thread, { asWritten: !kloak });
      next = markForkOk(attachSources(next, sources), (done as ChatDone | undefined)?.forkOk);
      this.show(next);
      if (pictureQuestion) this.pictureQuestions.record(this.conversationId, next.wireHistory.at(-1)!.content);
      const userIndex = next.displayHistory.length - 2;
      if (
        candidateUsed &&
        options.candidateImage &&
        this.mode === 'open_research' &&
        !isOutsideModel(this.model) &&
        next.displayHistory[userIndex]?.role === 'user'
      ) {
        this.shelf.remember(
          this.conversationId,
          userIndex,
          next.displayHistory[userIndex].content,
          options.candidateImage,
        );
      }
      this.lastReplyReference = takeReplyReference();
      const index = next.displayHistory.length - 1;
      const offer = (done as ChatDone | undefined)?.scheduleOffer as ReminderOffer | undefined;
      if (offer) offerReminder(offer, index, kloak ? 'kloak' : 'direct');
      await this.saveThread(this.viewSettings, next, this.mode);
      if (!kloak || outside) {
        this.compareStore.set(index, {
          provider: this.model,
          result,
          wireBefore: wireToSend.slice(0, -1),
          image: options.image,
          effort,
        });
      }
      return { status: 'sent' };
    } catch (error) {
      if (stale() && !timedOut) return { status: 'stopped' };
      if (error instanceof FailClosedError) {
        this.show(before);
        this.deps.onHeld?.(this.conversationId);
        this.deps.onErrorLine?.(texts.notProtected());
        return { status: 'failed', error };
      }
      if (!timedOut && error instanceof DOMException && error.name === 'AbortError') return { status: 'stopped' };
      const replyText = failureReplyText(
        error,
        this.model,
        timedOut,
        timedOutWaiting ? texts.pictureTimeout() : texts.timeout(),
      );
      if (turnAdded) {
        this.show(appendAssistantTurn(replyText, this.vault, this.viewSettings, this.thread, { asWritten: !kloak }));
        await this.saveThread(this.viewSettings, this.thread, this.mode);
      } else {
        this.show(before);
      }
      this.deps.onErrorLine?.(errorLineFor(error, replyText, turnAdded));
      return { status: 'failed', error, replyText };
    } finally {
      clearTimeout(timer);
      if (this.running === controller) this.running = undefined;
      if (waitShown) {
        const last = this.thread.displayHistory.at(-1);
        if (waiting) {
          waiting = false;
        }
        this.deps.onPictureWait?.(
          undefined,
          pictureWaitEndAnnouncement(
            controller.signal.aborted && !timedOut,
            last?.role === 'assistant' ? last.content : undefined,
          ),
        );
      }
    }
  }

  private callGate(result: unknown, wireHistory: WireMessage[], extra: Record<string, unknown>): AsyncIterable<string> {
    const effort = this.effortInForce();
    const base = {
      result,
      wireHistory,
      model: 'private-chat',
      vault: this.vault,
      persona: this.deps.persona,
      answerEffort: effort,
      naturalWriting: this.deps.naturalWriting,
      ...extra,
    };
    if (this.mode === 'protected') {
      return this.deps.kloakGate.sendChat({
        ...base,
        webSearch: this.deps.kloakWebSearch,
        researchProvider: isOutsideModel(this.model) ? this.model : undefined,
      });
    }
    return this.deps.directGate.send({
      ...base,
      conversationId: this.conversationId,
      grant: this.grant,
      researchProvider: isOutsideModel(this.model) ? this.model : undefined,
    });
  }

  // Run after each change of the thread.
  async saveThread(settings: ViewSettings, thread: ThreadState, mode: ConversationMode): Promise<boolean> {
    if (!this.kept && mode === 'open_research' && thread.displayHistory.some((m) => m.role === 'user')) {
      this.kept = {
        id: (this.deps.randomId ?? (() => crypto.randomUUID()))(),
        title: deriveTitle(thread),
        createdAt: (this.deps.now ?? Date.now)(),
        kind: 'chat',
        favourite: false,
      };
    }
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
    this.kept = {
      id: (this.deps.randomId ?? (() => crypto.randomUUID()))(),
      title: deriveTitle(this.thread),
      createdAt: (this.deps.now ?? Date.now)(),
      kind: 'chat',
      favourite: false,
    };
    const ok = await this.saveThread(this.viewSettings, this.thread, this.mode);
    if (!ok) {
      this.kept = undefined;
      this.deps.onErrorLine?.(texts.keepFailed());
    }
    return ok;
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
    const lastUser = [...truncated.wireHistory].reverse().find((m) => m.role === 'user')!;
    const kloak = this.mode === 'protected';
    const turn = ++this.turn;
    const controller = new AbortController();
    this.running = controller;
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, replyTimeoutMs);
    try {
      const sealed = this.deps.scrubber.scrub(
        lastUser.content,
        this.vault,
        this.viewSettings,
        [],
        kloak ? {} : { failClosed: false },
      );
      if (!kloak) this.grant = renewDirectGrant(this.grant, this.conversationId);
      // In Kloak Chat the turn is fitted as sealed now, so a value masked only this time is
      // masked in the clipped turn too.
      const wireForTurn = kloak
        ? truncated.wireHistory.map((m) => (m === lastUser ? { ...m, content: sealed.scrubbed } : m))
        : truncated.wireHistory;
      const fitted = await compressContext({
        wireHistory: wireForTurn,
        windowTokens: turnWindow(isOutsideModel(this.model), '', this.windowSettings),
        sealBriefRequest: (t) => this.deps.scrubber.scrub(t, this.vault, this.viewSettings),
        stream: (input) =>
          this.callGate(input.result, input.wireHistory, { thinking: false, signal: controller.signal }),
        settings: this.windowSettings,
      });
      const project = await projectForTurn(
        this.deps.project?.(),
        this.mode,
        this.deps.scrubber,
        this.vault,
        this.viewSettings,
        this.deps.contextualDetector,
      );
      const projectField = project.status === 'sealed' ? project.project : undefined;
      let reply = '';
      for await (const piece of this.callGate(
        kloak ? resealClippedTurn({ original: sealed, wireHistory: fitted.wireHistory, vault: this.vault }) : sealed,
        fitted.wireHistory,
        { signal: controller.signal, project: projectField },
      )) {
        if (turn !== this.turn) break;
        reply += piece;
      }
      if (turn !== this.turn && !timedOut) {
        this.show(before);
        return { status: 'stopped' };
      }
      if (controller.signal.aborted) throw new Error('timeout');
      if (!cleanReplyForWire(reply).trim() || isEcho(reply, lastUser.content, lastUser.content))
        throw new Error('empty reply');
      this.show(appendAssistantTurn(reply, this.vault, this.viewSettings, this.thread, { asWritten: !kloak }));
      await this.saveThread(this.viewSettings, this.thread, this.mode);
      return { status: 'sent' };
    } catch (error) {
      if (turn !== this.turn && !timedOut) {
        this.show(before);
        return { status: 'stopped' };
      }
      this.show(before);
      this.deps.onErrorLine?.(timedOut ? texts.timeout() : texts.miss());
      return { status: 'failed', error };
    } finally {
      clearTimeout(timer);
      if (this.running === controller) this.running = undefined;
    }
  }

  async compareWith(index: number, provider: string): Promise<Alternative | undefined> {
    const entry = this.compareStore.get(index);
    if (this.mode !== 'open_research' || !entry || entry.provider === provider || this.comparing || this.busy)
      return undefined;
    this.comparing = true;
    const id = `${provider}-${(this.deps.now ?? Date.now)()}`;
    let alternative: Alternative;
    try {
      this.grant = renewDirectGrant(this.grant, this.conversationId);
      const effort =
        entry.effort === 'thorough' && !this.modelConfig.thoroughProviders.includes(provider) ? 'auto' : entry.effort;
      let text = '';
      for await (const piece of this.deps.directGate.send({
        result: entry.result,
        wireHistory: [...entry.wireBefore, { role: 'user', content: '' }],
        model: 'private-chat',
        vault: this.vault,
        conversationId: this.conversationId,
        grant: this.grant,
        researchProvider: isOutsideModel(provider) ? provider : undefined,
        thinking: false,
        answerEffort: effort,
        image: entry.image,
        persona: this.deps.persona,
        naturalWriting: this.deps.naturalWriting,
      }))
        text += piece;
      const content = cleanReplyForWire(text).trim();
      alternative = content
        ? { id, provider, content, status: 'done', error: '' }
        : { id, provider, content: '', status: 'error', error: texts.noReply() };
    } catch (error) {
      alternative = {
        id,
        provider,
        content: '',
        status: 'error',
        error: error instanceof Error && error.message ? error.message : texts.couldNotReach(),
      };
    } finally {
      this.comparing = false;
    }
    this.alternatives.set(index, [...(this.alternatives.get(index) ?? []), alternative]);
    return alternative;
  }
}

// The chat's title until the chat list's own rules take over: the first user message, shortened.
function deriveTitle(thread: ThreadState): string {
  const first = thread.displayHistory.find((m) => m.role === 'user')?.content ?? '';
  const line = first
    .split('\n')[0]
    .replace(/\[FILE:[^\]]*\]/g, '')
    .trim();
  return line.length > 60 ? `${line.slice(0, 57)}...` : line || 'New chat';
}
