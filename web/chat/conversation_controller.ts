// The open conversation of the main chat screen: its session, the turn and its progress, the
// title bar's actions, the composer's facts and what the renderer draws. Every asynchronous
// continuation checks the chat generation (bumped by every reset and opened chat) and the turn
// (bumped by every send and stop) before it touches the view.
import { translate as translateKey } from '../i18n/index';
import {
  Scrubber,
  defaultViewSettings,
  isFloorType,
  openingViewSettings,
  restoreText,
  toDisplayPlaceholders,
  type MonthTally,
  type ReceiptEnvelope,
  type ViewSettings,
} from '../kloak/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { SETTINGS_SYNCED_EVENT } from '../store/setting_changes';
import { deleteChat, loadChat, markChatRead, saveChat, type ChatStores } from './chat_store';
import type { PictureStore } from './picture_store';
import { projectMasker, type ProjectStore } from './projects';
import { noticeText } from './chat_notices';
import { isPhase, PhaseDisplay, type Phase } from './progress';
import { cutAtCodePoint } from '../lib/code_points';
import { ConnectivityMonitor, healthProbe } from './connectivity';
import { createDirectGate, createKloakGate } from './gates';
import { refusalDialog } from './failure_texts';
import type { ChatPorts } from './ports';
import { beforeOpening, servingIn, type Contribution, type RefusedSend } from './contributions';
import type { Attachment } from './prompt';
import { restoreConversation, type ConversationMode } from './record';
import { reportMailUrl, type ReportKind } from './report_mail';
import type { ScreenEnv } from './screen_env';
import {
  emptyConversation,
  type LeaveAsk,
  type ScreenQuestions,
  type ScreenView,
  type ScreenViewStore,
} from './screen_view';
import {
  ChatSession,
  type ChatSessionDeps,
  type KeptChat,
  type KeyValueStorage,
  type SendOptions,
  type SendResult,
} from './send_flow';
import { deriveDisplayHistory, type ChatMessage } from './thread';
import {
  readEffort,
  readNaturalLevel,
  storeEffort,
  storeNaturalLevel,
  type Effort,
  type NaturalLevel,
} from './answer_settings';
import { healthWindowValues, windowSettingsFromHealth } from './context';
import { displayRuns, type DisplayRun } from './display_runs';
import { removeFollowUpBlock } from './reply_text';
import { followUpsOf, noFollowUps, type FollowUps } from './follow_ups';
import {
  chooserEntries,
  compareChoices,
  hasDirectConsent,
  isOutsideModel,
  modelConfigFromHealth,
  modelForMode,
  offeredModels,
  ownModel,
  recordDirectConsent,
  type ChooserEntry,
  type DirectConsents,
  type ModelConfig,
} from './models';
import type { StreamMode } from './render/index';
import { StreamedText } from './framed_text';
import type { FetchLike } from './transport';

// What the composer's mode chip, answer chip and slash commands need to know of the service.
export type ComposerFacts = {
  directAvailable: boolean;
  effortReady: boolean;
  thoroughAvailable: boolean;
  // Kloak Chat hides only the protected terms when automatic detection is off.
  automaticDetection: boolean;
  // The service's own model is chosen (a long file then offers its thorough review).
  ownModel: boolean;
  // The chosen model and the models the chooser offers in the mode, in the catalogue's order.
  model: string;
  models: ChooserEntry[];
};

export type ConversationDeps = {
  apiBase: string;
  fetch: FetchLike;
  authHeaders?: () => Record<string, string>;
  stores: ChatStores;
  storage: KeyValueStorage & { removeItem?(key: string): void };
  env: ScreenEnv;
  ports: ChatPorts;
  // The features' send steps, in their registered order, given to every session.
  contributions?: readonly Contribution[];
  buildId: string;
  openUrl: (url: string) => void;
  randomId?: () => string;
  // The page's project store and picture store; without them the rail draws neither.
  projects?: ProjectStore;
  pictures?: PictureStore;
  // The shared scrubber, kept current with My Protected Terms and the detection switch by its
  // owner; a plain one without.
  scrubber?: Scrubber;
  // The Kloak send flow's hooks, passed to every session.
  sendHooks?: Pick<
    ChatSessionDeps,
    'freshScrubber' | 'contextualDetector' | 'heuristicDetector' | 'needsReview' | 'onHeld'
  >;
  // Every chat call's privacy receipt, for the ledger behind the privacy reports.
  onReceipt?: (envelope: ReceiptEnvelope) => void;
  // The first run is not done yet: the screen starts in Direct Chat whatever the start mode.
  firstRun?: boolean;
  // A new conversation starts once the screen is ready: its mode, and the one it replaced.
  onNewConversation?: (mode: ConversationMode, left: { mode: ConversationMode; messages: ChatMessage[] }) => void;
};

// What the conversation asks of the rest of the screen.
export type ConversationLinks = {
  // Leaving an unkept Kloak chat with messages asks first.
  askBeforeDiscard(kind: LeaveAsk): Promise<boolean>;
  // The chat list read again, after a chat was kept, renamed or deleted.
  refreshList(): Promise<void>;
};

// The fields of "/health" the screen reads; a field that fails its check is left out.
export type Health = Record<string, unknown>;

export function readHealth(value: unknown): Health {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  const h = value as Record<string, unknown>;
  const out: Health = {};
  const words = (v: unknown) => Array.isArray(v) && v.every((x) => typeof x === 'string');
  if (h.open_research === 'off' || h.open_research === 'on') out.open_research = h.open_research;
  if (h.protected_external === 'off' || h.protected_external === 'on') out.protected_external = h.protected_external;
  if (words(h.research_providers)) out.research_providers = h.research_providers;
  if (words(h.protected_external_providers)) out.protected_external_providers = h.protected_external_providers;
  if (words(h.thorough_providers)) out.thorough_providers = h.thorough_providers;
  if (h.answer_effort_version === 1) out.answer_effort_version = 1;
  // The context window the service answers within; fitting follows it.
  return { ...out, ...healthWindowValues(h) };
}

// The longest title the title bar takes.
const TITLE_MAX = 72;

const DELETED_ELSEWHERE_NOTICE_MS = 5000;

/** The mode a screen opens in: Direct Chat on the first run or when it is the start mode. */
export function openingMode(deps: Pick<ConversationDeps, 'firstRun' | 'storage'>): ConversationMode {
  return deps.firstRun || deps.storage.getItem(STORAGE_KEYS.defaultResearch) !== '0' ? 'open_research' : 'protected';
}

/** The answer chip's choices and the Kloak web search switch, as stored. */
export function storedAnswerChoices(storage: KeyValueStorage): Pick<ScreenView, 'answer' | 'kloakWebSearch'> {
  return {
    answer: { effort: readEffort(storage), level: readNaturalLevel(storage) },
    kloakWebSearch: storage.getItem(STORAGE_KEYS.kloakWebSearch) === '1',
  };
}

export class ConversationController {
  private session: ChatSession;
  private generationCount = 0;
  private turn = 0;
  private health: Health = {};
  // The outside models confirmed for Direct Chat in this page session.
  private readonly directConsents: DirectConsents = new Set();
  private readonly scrubber: Scrubber;
  private readonly phases: PhaseDisplay;
  private phaseTimer: { cancel(): void } | undefined;
  private readonly monitor: ConnectivityMonitor;
  // The project a new chat started from a project screen joins when it is kept.
  private nextProject: string | undefined;
  private readonly onPageHide = () => {
    if (this.session.mode === 'open_research')
      void this.session.saveThread(this.session.viewSettings, this.session.thread, this.session.mode);
  };

  // A linked device changed preferences the screen shows: they are read again.
  private readonly onSettingsSynced = () => this.set(storedAnswerChoices(this.deps.storage));
  // The streamed reply's text, which the streaming answer takes once per frame; any other
  // change of it (the answer committed, stopped, or another chat opened) ends it.
  private streamedText: StreamedText | undefined;

  constructor(
    private readonly deps: ConversationDeps,
    private readonly screen: ScreenViewStore,
    private readonly questions: ScreenQuestions,
    private readonly links: ConversationLinks,
  ) {
    this.monitor = new ConnectivityMonitor(deps.env, healthProbe(deps.apiBase, deps.fetch), () =>
      this.set({ notice: this.monitor.notice }),
    );
    this.phases = new PhaseDisplay(() => deps.env.now());
    this.scrubber = deps.scrubber ?? new Scrubber();
    this.session = this.newSession(this.view.mode);
    // The types the user keeps as Kloaks in revealed view hold from the screen's first chat.
    this.session.viewSettings = openingViewSettings(undefined, deps.storage);
    this.set({});
    // A Kloak project's name and instructions are masked into its own vault, fail closed.
    deps.projects?.setMasker(projectMasker(this.scrubber, undefined));
  }

  private get view(): ScreenView {
    return this.screen.snapshot();
  }

  private set(patch: Partial<ScreenView>): void {
    if ('streaming' in patch && patch.streaming !== this.streamedText) {
      this.streamedText?.end();
      this.streamedText = patch.streaming;
    }
    this.screen.set({ ...patch, conversationId: this.session.conversationId });
  }

  /** The screen's clock, which the progress and the picture wait are timed by. */
  now = (): number => this.deps.env.now();

  /** Bumped by every reset and opened chat; work begun under an older one is dropped. */
  get generation(): number {
    return this.generationCount;
  }

  /** The open conversation's id (kept or not). */
  get conversationId(): string {
    return this.session.conversationId;
  }

  /** The open chat's id and mode when it is kept. */
  keptChat(): { id: string; mode: ConversationMode } | undefined {
    return this.session.kept && { id: this.session.kept.id, mode: this.session.mode };
  }

  /** An unkept Kloak chat with messages, which is left only when the user says so. */
  holdsUnkeptKloak(): boolean {
    const session = this.session;
    return session.mode === 'protected' && !session.kept && session.thread.displayHistory.length > 0;
  }

  // The page's events while the screen is mounted.
  attach(): () => void {
    this.monitor.start();
    globalThis.addEventListener?.('pagehide', this.onPageHide);
    const stopNotices = this.deps.ports.notices.subscribe((notice) => {
      const text = noticeText(notice);
      if (text) this.set({ chatNotice: text });
    });
    globalThis.addEventListener?.(SETTINGS_SYNCED_EVENT, this.onSettingsSynced);
    return () => {
      this.monitor.stop();
      globalThis.removeEventListener?.('pagehide', this.onPageHide);
      globalThis.removeEventListener?.(SETTINGS_SYNCED_EVENT, this.onSettingsSynced);
      stopNotices();
    };
  }

  async loadHealth(): Promise<void> {
    try {
      const response = await this.deps.fetch(`${this.deps.apiBase}/health`, {
        headers: { accept: 'application/json' },
      });
      if (!response.ok) return;
      this.health = readHealth(await response.json());
    } catch {
      // A failing "/health" keeps the defaults.
      return;
    }
    // A model the configuration stops offering in the mode returns to Orvane.
    this.useModel(modelForMode(this.session.model, this.session.mode, this.modelConfig()));
  }

  private modelConfig(): ModelConfig {
    return modelConfigFromHealth(this.health);
  }

  private useModel(model: string): void {
    this.session.model = model;
    this.set({ model });
  }

  // ---- the session -----------------------------------------------------------------------

  private newSession(mode: ConversationMode, conversationId?: string): ChatSession {
    const deps = this.deps;
    const auth = deps.authHeaders ?? (() => ({}));
    const id = conversationId ?? (deps.randomId ?? (() => crypto.randomUUID()))();
    // The getters below are read at each send; inside them `this` is the options object.
    // eslint-disable-next-line @typescript-eslint/no-this-alias
    const conversation = this;
    const options = { onReceipt: deps.onReceipt };
    const session: ChatSession = new ChatSession(
      {
        // Read at each send, so that a choice on the answer chip holds from the next turn.
        get answerEffort() {
          return conversation.view.answer.effort;
        },
        get naturalWriting() {
          return conversation.view.answer.level;
        },
        get kloakWebSearch() {
          return conversation.view.kloakWebSearch;
        },
        kloakGate: createKloakGate(deps.apiBase, deps.fetch, auth, options),
        directGate: createDirectGate(deps.apiBase, deps.fetch, auth, options),
        scrubber: this.scrubber,
        ...deps.sendHooks,
        storage: deps.storage,
        // While the review dialog waits for the user, nothing is thinking.
        ports: {
          ...deps.ports,
          review: { choose: (input) => this.whileUserDecides(session, () => deps.ports.review.choose(input)) },
        },
        // "/health" may answer after the session began.
        get health() {
          return conversation.health;
        },
        get windowSettings() {
          return windowSettingsFromHealth(conversation.health);
        },
        isOnline: () => this.monitor.connectivity !== 'offline',
        contributions: deps.contributions,
        project: () => {
          const project = this.view.projectId ? deps.projects?.get(this.view.projectId) : undefined;
          return project && { mode: project.mode, instructions: project.instructions };
        },
        recallScope: () => {
          const id = this.view.projectId;
          const project = id ? deps.projects?.get(id) : undefined;
          if (!project || project.memory !== 'project') return undefined;
          return Object.keys(this.view.members).filter((chatId) => this.view.members[chatId] === id);
        },
        askKloakConsent: (model) =>
          this.whileUserDecides(session, () => this.questions.ask({ kind: 'kloak-consent', model })),
        askKeepChat: () => this.questions.ask({ kind: 'keep' }),
        saveChat: (record, meta) => this.store(session, record.wireHistory, record.displayHistory, meta),
        onThread: (thread) => {
          if (session === this.session) this.set({ messages: thread.displayHistory, streaming: undefined });
        },
        onStatus: (phase, caption) => {
          if (session === this.session && isPhase(phase)) this.showPhase(phase, caption);
        },
        onPictureWait: (kind, announcement) => {
          if (session !== this.session) return;
          if (kind) this.set({ pictureWait: { kind, since: this.deps.env.now() }, announcement: undefined });
          else this.set({ pictureWait: undefined, announcement });
        },
        onContextClipped: () => {
          if (session === this.session) this.set({ contextClipped: true });
        },
        onImages: (index, images) => {
          if (session === this.session) this.set({ images: { ...this.view.images, [index]: images } });
        },
        onPieces: (text) => {
          if (session !== this.session) return;
          if (this.streamedText) this.streamedText.push(text);
          else {
            // The screen is drawn once as the reply begins; the answer takes every later text.
            const streamed = new StreamedText();
            streamed.push(text);
            this.set({ streaming: streamed });
          }
        },
        onErrorLine: (text) => {
          if (session === this.session) this.set({ errorLine: text });
        },
      },
      mode,
      id,
    );
    return session;
  }

  // Writes the kept chat; a failure leaves it open with the note, and the next change retries.
  private async store(
    session: ChatSession,
    wireHistory: ChatMessage[],
    displayHistory: ChatMessage[],
    meta: KeptChat,
  ): Promise<boolean> {
    const result = await saveChat(
      {
        id: meta.id,
        title: meta.title,
        createdAt: meta.createdAt,
        vault: session.vault,
        settings: session.viewSettings,
        state: { wireHistory, displayHistory },
        conversationMode: session.mode,
        kind: meta.kind,
        favorite: meta.favourite,
      },
      this.deps.stores,
    );
    if (session !== this.session) return 'id' in result;
    if (!('id' in result)) {
      this.set({ errorLine: this.keepFailedText() });
      return false;
    }
    this.set({ kept: true, openId: meta.id, title: meta.title });
    const joining = this.nextProject;
    this.nextProject = undefined;
    if (joining) void this.deps.projects?.move([meta.id], joining, { [meta.id]: session.mode });
    void this.links.refreshList();
    return true;
  }

  private keepFailedText(): string {
    return translateKey('chats.keep.failed');
  }

  /**
   * After chats changed on another device: when the open kept chat among them no longer loads, a
   * new chat starts and a notice says why for a few seconds.
   */
  async closeIfDeletedElsewhere(changedIds: readonly string[]): Promise<void> {
    const openId = this.view.openId;
    if (!this.view.kept || !openId || !changedIds.includes(openId)) return;
    const generation = this.generationCount;
    const record = await loadChat(openId, {}, this.deps.stores).catch(() => null);
    if (record || generation !== this.generationCount || this.view.openId !== openId) return;
    this.reset(this.session.mode);
    const notice = translateKey('sync.deletedElsewhere');
    this.set({ notice });
    setTimeout(() => {
      if (this.view.notice === notice) this.set({ notice: undefined });
    }, DELETED_ELSEWHERE_NOTICE_MS);
  }

  /** A new empty conversation in the mode, the open one closed; its turn is left. */
  reset(mode: ConversationMode = this.session.mode): void {
    const left = { mode: this.session.mode, messages: this.session.thread.displayHistory };
    this.generationCount += 1;
    this.nextProject = undefined;
    this.turn += 1;
    // A new Direct chat keeps the chosen model; Kloak Chat starts again with Orvane.
    const model = left.mode === 'open_research' && mode === 'open_research' ? this.session.model : ownModel;
    this.session.close();
    this.session = this.newSession(mode);
    this.session.model = model;
    if (this.view.ready) this.deps.onNewConversation?.(mode, left);
    this.set({ ...this.endProgress(), ...emptyConversation(mode), model });
  }

  /** A new conversation that joins the project when it is kept. */
  startInProject(projectId: string, mode: ConversationMode): void {
    this.reset(mode);
    this.nextProject = projectId;
    this.set({ projectId });
  }

  /** A deleted project is no longer joined by the next kept chat. */
  forgetProject(projectId: string): void {
    if (this.nextProject === projectId) this.nextProject = undefined;
  }

  async newChat(mode: ConversationMode = this.session.mode): Promise<void> {
    if (!this.view.ready) return;
    if (!(await this.links.askBeforeDiscard('discard'))) return;
    this.reset(mode);
  }

  // A new Direct chat with the own model; leaving an unkept Kloak chat asks first. The
  // composer's draft stays, as it lives in the view.
  async startDirectChat(): Promise<boolean> {
    if (!this.view.ready) return false;
    if (!(await this.links.askBeforeDiscard('switch-direct'))) return false;
    this.useModel(ownModel);
    this.reset('open_research');
    return true;
  }

  /** A kept chat read from the store into a session of its own; the open one is left first. */
  async openKept(id: string): Promise<void> {
    this.nextProject = undefined;
    this.generationCount += 1;
    this.turn += 1;
    const generation = this.generationCount;
    this.session.close();
    await beforeOpening(this.deps.contributions ?? [], id);
    if (generation !== this.generationCount) return;
    const record = await loadChat(id, {}, this.deps.stores);
    if (generation !== this.generationCount) return;
    if (!record) {
      this.set({ errorLine: translateKey('bookmark.openFailed') });
      return;
    }
    const mode = record.meta.conversationMode;
    const restored = restoreConversation(record.snapshot);
    if (record.snapshot.report)
      this.deps.stores.tallies?.restore(record.snapshot.conversationId, record.snapshot.report);
    // A Direct chat opened from Direct Chat keeps the chosen model (its consent was asked there).
    const model =
      mode === 'open_research' && this.session.mode === 'open_research'
        ? modelForMode(this.session.model, mode, this.modelConfig())
        : ownModel;
    const session = this.newSession(mode, restored.vault.conversationId);
    session.model = model;
    session.vault = restored.vault;
    session.viewSettings = restored.settings;
    session.thread = restored.state;
    session.kept = {
      id: record.meta.id,
      title: record.meta.title,
      createdAt: Date.parse(record.meta.createdAt),
      kind: record.meta.kind,
      favourite: record.meta.favorite === true,
    };
    this.session = session;
    // A review result not opened before is read now.
    if (record.meta.unread)
      void markChatRead(record.meta.id, this.deps.stores).then((marked) => {
        if (marked) void this.links.refreshList().catch(() => undefined);
      });
    this.set({
      mode,
      messages: deriveDisplayHistory(
        restored.state.wireHistory,
        restored.settings,
        restored.vault,
        restored.state.displayHistory,
      ),
      references: {},
      busy: false,
      ...this.endProgress(),
      announcement: undefined,
      streaming: undefined,
      errorLine: undefined,
      openId: record.meta.id,
      projectId: this.deps.projects?.projectOf(record.meta.id) ?? undefined,
      kept: true,
      title: record.meta.title,
      chatKind: record.meta.kind,
      favourite: record.meta.favorite === true,
      contextClipped: false,
      images: {},
      revealed: restored.settings.viewMode === 'restored',
      model,
      answeredBy: {},
      alternatives: {},
      comparing: undefined,
    });
  }

  // ---- the turn's progress ----------------------------------------------------------------

  // A status phase of the running turn: a later one waits until the shown one has stayed its
  // least time, and the timer brings it then.
  private showPhase(phase: Phase, caption?: string): void {
    if (!this.view.busy) return;
    this.phases.receive(phase, caption);
    this.publishPhase();
  }

  private publishPhase(): void {
    this.phaseTimer?.cancel();
    this.phaseTimer = undefined;
    const shown = this.phases.shown;
    if (!shown) return;
    const startedAt = this.view.progress?.startedAt ?? this.phases.shownAt;
    this.set({ progress: { phase: shown, caption: this.phases.caption, since: this.phases.shownAt, startedAt } });
    const due = this.phases.dueIn();
    if (due !== undefined)
      this.phaseTimer = this.deps.env.after(due, () => {
        this.phases.tick();
        this.publishPhase();
      });
  }

  // A turn begins: its progress starts at "thinking".
  private beginProgress(): Partial<ScreenView> {
    this.phaseTimer?.cancel();
    this.phases.clear();
    this.phases.receive('thinking');
    const at = this.deps.env.now();
    return { progress: { phase: 'thinking', caption: undefined, since: at, startedAt: at }, announcement: undefined };
  }

  // A dialog of the send waits for the user: the progress line goes, and comes back fresh when
  // the send goes on.
  private async whileUserDecides<T>(session: ChatSession, ask: () => Promise<T>): Promise<T> {
    if (session === this.session) this.set(this.endProgress());
    try {
      return await ask();
    } finally {
      if (session === this.session && this.view.busy) this.set(this.beginProgress());
    }
  }

  private endProgress(): Partial<ScreenView> {
    this.phaseTimer?.cancel();
    this.phaseTimer = undefined;
    this.phases.clear();
    return { progress: undefined, pictureWait: undefined };
  }

  // ---- operations ------------------------------------------------------------------------

  // `onResent`: the ask, refused for its file, went again as a confirmed review, so the composer
  // gives up its draft and files.
  async sendMessage(
    text: string,
    attachments: Attachment[] = [],
    options: SendOptions = {},
    onResent?: () => void,
  ): Promise<SendResult | undefined> {
    if (!this.view.ready) return undefined;
    // The connectivity note that flashes is the answer.
    if (this.monitor.blockSend()) return { status: 'refused', reason: 'offline' };
    const session = this.session;
    const turn = ++this.turn;
    const generation = this.generationCount;
    this.set({ busy: true, errorLine: undefined, chatNotice: undefined, ...this.beginProgress() });
    const result = await session.sendMessage(text, attachments, options);
    if (generation !== this.generationCount || session !== this.session) return result;
    const reference = session.lastReplyReference;
    const references = { ...this.view.references };
    const answeredBy = { ...this.view.answeredBy };
    const index = session.thread.displayHistory.length - 1;
    if (result.status === 'sent' && reference) references[index] = reference;
    const by = result.status === 'sent' ? session.answeredBy(index) : undefined;
    if (by) answeredBy[index] = by;
    // A refused Kloak consent returned the session to Orvane.
    const model = session.model;
    if (turn === this.turn)
      this.set({ busy: false, ...this.endProgress(), streaming: undefined, references, answeredBy, model });
    else this.set({ references, answeredBy, model });
    if (result.status === 'refused') {
      const resend = async () => {
        const again = await this.sendMessage(text, attachments, { ...options, confirmedReview: true }, onResent);
        if (again?.status !== 'sent') return false;
        onResent?.();
        return true;
      };
      this.answerRefusal({
        reason: result.reason,
        conversationId: session.conversationId,
        mode: session.mode,
        text,
        attachments,
        resend,
      });
    }
    return result;
  }

  // Every refused send comes here once its line, if the refusal table gives it one, is shown (the
  // session shows it). A dialog the table names is opened: the exact lookup's is the screen's
  // own; the contributions that serve the chat hear every refusal, and the one whose dialog it
  // is (the attached file's) opens it.
  private answerRefusal(refused: RefusedSend): void {
    if (refusalDialog(refused.reason) === 'exact-lookup') void this.offerDirectLookup();
    for (const contribution of servingIn(this.deps.contributions ?? [], refused.mode))
      contribution.onRefused?.(refused);
  }

  // An exact lookup asked in Kloak Chat: Direct Chat may make it, in a new chat the user starts.
  private async offerDirectLookup(): Promise<void> {
    const session = this.session;
    if (!(await this.questions.ask({ kind: 'exact-lookup' })) || session !== this.session) return;
    await this.startDirectChat();
  }

  // Stop adds nothing to the thread (the question stays unanswered); the dock says it stopped.
  stopTurn(): void {
    const stopped = this.view.busy ? { notice: translateKey('reply.stopped') } : {};
    this.turn += 1;
    this.session.stop();
    this.set({ busy: false, ...this.endProgress(), streaming: undefined, ...stopped });
  }

  async reask(index: number): Promise<void> {
    if (!this.view.ready || this.session.busy) return;
    const session = this.session;
    const generation = this.generationCount;
    const turn = ++this.turn;
    this.set({ busy: true, errorLine: undefined, ...this.beginProgress() });
    const result = await session.reask(index);
    if (generation !== this.generationCount || session !== this.session || turn !== this.turn) return;
    const references = { ...this.view.references };
    if (result.status === 'sent' && session.lastReplyReference)
      references[session.thread.displayHistory.length - 1] = session.lastReplyReference;
    this.set({ busy: false, ...this.endProgress(), streaming: undefined, references });
  }

  reportProblem(kind: ReportKind, reference: string | undefined): void {
    this.deps.openUrl(
      reportMailUrl(kind, reference, { buildId: this.deps.buildId, now: new Date(this.deps.env.now()) }),
    );
  }

  async keepChat(): Promise<boolean> {
    const session = this.session;
    const ok = await session.keepChat();
    if (session === this.session && ok) this.set({ kept: true, openId: session.kept?.id });
    return ok;
  }

  /** The title bar's rename: trimmed, at most 72 characters; an empty title changes nothing. */
  async renameChat(title: string): Promise<boolean> {
    const chosen = cutAtCodePoint(title.replace(/\s+/g, ' ').trim(), TITLE_MAX);
    if (!chosen || chosen === this.view.title) return false;
    const session = this.session;
    const before = this.view.title;
    this.set({ title: chosen });
    const ok = await session.rename(chosen);
    if (session !== this.session) return ok;
    if (!ok) this.set({ title: before, errorLine: this.keepFailedText() });
    else if (session.kept) void this.links.refreshList();
    return ok;
  }

  // The bookmark button and the menu's "Keep Chat", "Favorite" or "Remove favorite": an unkept
  // Kloak chat is kept first (its dialog asks), a kept one flips its favourite.
  async keepOrFavourite(): Promise<boolean> {
    const session = this.session;
    if (!session.kept) return this.keepChat();
    const favourite = !this.view.favourite;
    this.set({ favourite });
    const ok = await session.setFavourite(favourite);
    if (session !== this.session) return ok;
    if (!ok) this.set({ favourite: !favourite });
    else void this.links.refreshList();
    return ok;
  }

  /**
   * "Clear this conversation": asked first; a kept chat is deleted from this device and from
   * sync, and the conversation starts again empty in its mode.
   */
  async clearConversation(): Promise<boolean> {
    if (!this.view.ready) return false;
    const keptId = this.session.kept?.id;
    if (!(await this.questions.ask({ kind: 'clear', kept: keptId !== undefined }))) return false;
    if (keptId && this.session.kept?.id !== keptId) return false;
    this.reset(this.session.mode);
    if (keptId) {
      await deleteChat(keptId, {}, this.deps.stores).catch(() => undefined);
      await this.links.refreshList().catch(() => undefined);
    }
    return true;
  }

  /** The open chat's privacy tally, as its receipts counted it. */
  chatReportTally(): MonthTally | undefined {
    return this.deps.stores.tallies?.get(this.session.vault.conversationId);
  }

  // Kloak Chat only: placeholders shown as pills, or as the values they stand for.
  toggleReveal(): void {
    const session = this.session;
    if (session.mode !== 'protected') return;
    const restoring = session.viewSettings.viewMode === 'protected';
    if (restoring && session.vault.all().length === 0) {
      this.set({ notice: translateKey('privacy.reveal.nothing') });
      return;
    }
    const settings: ViewSettings = {
      ...(session.viewSettings ?? defaultViewSettings),
      viewMode: restoring ? 'restored' : 'protected',
    };
    session.viewSettings = settings;
    const displayHistory = deriveDisplayHistory(
      session.thread.wireHistory,
      settings,
      session.vault,
      session.thread.displayHistory,
    );
    session.thread = { ...session.thread, displayHistory };
    this.set({ messages: displayHistory, revealed: restoring });
    void session.saveThread(settings, session.thread, session.mode);
  }

  dismissNotice(): void {
    this.set({ notice: undefined });
  }

  // ---- the composer ----------------------------------------------------------------------

  composerFacts(): ComposerFacts {
    const health = this.health;
    const thorough = Array.isArray(health.thorough_providers) ? (health.thorough_providers as string[]) : [];
    return {
      directAvailable: health.open_research !== 'off',
      effortReady: health.answer_effort_version === 1,
      thoroughAvailable: thorough.includes(this.session.model),
      automaticDetection: this.deps.storage.getItem(STORAGE_KEYS.automaticDetection) !== '0',
      ownModel: this.session.model === ownModel,
      model: this.session.model,
      models: chooserEntries(this.session.mode, this.modelConfig()),
    };
  }

  // ---- the model -------------------------------------------------------------------------

  /**
   * The model chooser ("AI Model"). An outside model in Direct Chat asks for consent first,
   * unless it was confirmed in this page session or skipped for good; in Kloak Chat the first
   * send asks. While a long file is reviewed Kloak Chat stays with Orvane.
   */
  async chooseModel(id: string, context: { withPhoto: boolean; reviewActive: boolean }): Promise<boolean> {
    const session = this.session;
    if (!this.view.ready || this.view.busy || id === session.model) return false;
    if (!offeredModels(session.mode, this.modelConfig()).includes(id)) return false;
    if (session.mode === 'protected' && isOutsideModel(id) && context.reviewActive) {
      this.set({ notice: translateKey('chooser.longFilesOrvane') });
      return false;
    }
    if (!(await this.directConsent(id, context.withPhoto))) return false;
    if (session !== this.session) return false;
    this.useModel(id);
    return true;
  }

  // Asked for an outside model in Direct Chat that is neither confirmed nor skipped.
  private async directConsent(id: string, withPhoto: boolean): Promise<boolean> {
    if (this.session.mode !== 'open_research' || !isOutsideModel(id)) return true;
    if (hasDirectConsent(this.deps.storage, this.directConsents, id)) return true;
    const answer = await this.questions.askForGood({ kind: 'direct-consent', model: id, withPhoto });
    if (answer.yes) recordDirectConsent(this.deps.storage, this.directConsents, id, answer.forGood);
    return answer.yes;
  }

  /** The models the answer at the display index may be compared with now. */
  compareChoices(index: number): string[] {
    const comparing = this.view.comparing !== undefined;
    return compareChoices(
      this.session.mode,
      this.session.answeredBy(index),
      this.modelConfig(),
      this.view.busy || comparing,
    );
  }

  /** "Compare with another model": the answer's request sent again to the other model. */
  async compareWith(index: number, provider: string): Promise<void> {
    if (!this.compareChoices(index).includes(provider)) return;
    const session = this.session;
    if (!(await this.directConsent(provider, session.comparedWithPhoto(index)))) return;
    if (session !== this.session || this.view.comparing || this.view.busy) return;
    this.set({ comparing: { index, provider } });
    await session.compareWith(index, provider);
    if (session !== this.session) return;
    this.set({ comparing: undefined, alternatives: Object.fromEntries(session.alternatives) });
  }

  // A choice on the answer chip is stored at once.
  chooseAnswer(choice: { effort?: Effort; level?: NaturalLevel }): void {
    if (this.view.busy) return;
    if (choice.effort) storeEffort(this.deps.storage, choice.effort);
    if (choice.level) storeNaturalLevel(this.deps.storage, choice.level);
    this.set({ answer: { ...this.view.answer, ...choice } });
  }

  setKloakWebSearch(on: boolean): void {
    this.deps.storage.setItem(STORAGE_KEYS.kloakWebSearch, on ? '1' : '0');
    this.set({ kloakWebSearch: on });
  }

  // The mode chip and the "kloak" and "direct" commands. Leaving a Kloak chat with messages for
  // Direct Chat asks first; the draft stays where it is, in the composer.
  async chooseMode(mode: ConversationMode): Promise<void> {
    if (!this.view.ready) return;
    const session = this.session;
    if (mode === session.mode) {
      if (mode === 'protected') this.useModel(ownModel);
      return;
    }
    if (mode === 'open_research' && !this.composerFacts().directAvailable) return;
    const leaving = session.mode === 'protected' && session.thread.displayHistory.length > 0;
    if (leaving && !(await this.questions.ask({ kind: 'switch-direct' }))) return;
    if (session !== this.session) return;
    this.reset(mode);
  }

  // A link to Direct Chat in an answer: out of Kloak Chat it asks as the mode chip does.
  async openDirectChat(): Promise<void> {
    if (this.session.mode === 'protected') await this.chooseMode('open_research');
    else await this.newChat('open_research');
  }

  // ---- what the renderer draws -----------------------------------------------------------

  // The streamed text is the wire text; its placeholders become pills, or values in Direct Chat.
  streamMode(): StreamMode {
    const { mode, vault, viewSettings } = this.session;
    if (mode === 'open_research') return { kind: 'direct', vault };
    const reveal = this.deps.storage.getItem(STORAGE_KEYS.liveDecrypt) !== '0';
    return { kind: 'kloak', vault, settings: viewSettings, reveal };
  }

  // An offer's text as the card shows it: in Kloak the placeholders that may show restored
  // become their values and the rest their display form; Direct text is shown as it is.
  restoreOfferText(text: string): string {
    const { mode, vault } = this.session;
    if (mode !== 'protected') return text;
    let out = text;
    for (const mapping of vault.all())
      if (mapping.rehydratable && !isFloorType(mapping.type))
        out = out.split(mapping.placeholder).join(mapping.original);
    return toDisplayPlaceholders(out);
  }

  // The runs of a committed answer, by its display index, read from the wire history so that
  // placeholders draw as pills (the display history follows the wire history one to one); the
  // shown text stands in when there is no such answer.
  replyRuns(index: number, shown: string): DisplayRun[] {
    const { mode, vault, viewSettings, thread } = this.session;
    const wire = thread.wireHistory.filter((m) => m.role !== 'system')[index];
    if (wire?.role !== 'assistant') return [{ kind: 'text', text: removeFollowUpBlock(shown) }];
    return displayRuns(removeFollowUpBlock(wire.content), viewSettings, vault, undefined, mode);
  }

  // The suggestions and the choice card under the last answer, read from its wire text so that
  // anything holding a placeholder is left out; nothing while a send runs.
  followUps(): FollowUps {
    const { thread, vault } = this.session;
    const shown = thread.displayHistory;
    const wire = thread.wireHistory.filter((m) => m.role !== 'system');
    const last = shown.at(-1);
    const answer = wire.at(shown.length - 1);
    if (this.view.busy || last?.role !== 'assistant' || last.ending || answer?.role !== 'assistant') return noFollowUps;
    const before = wire.slice(0, shown.length - 1);
    const userAt = before.findLastIndex((m) => m.role === 'user');
    const previous = before.slice(0, Math.max(userAt, 0)).findLast((m) => m.role === 'assistant');
    const turn = {
      answer: answer.content,
      forkOk: last.forkOk === true,
      userText: userAt >= 0 ? before[userAt].content : '',
      previousAnswer: previous?.content,
    };
    return followUpsOf(
      turn,
      vault.all().map((m) => m.original),
    );
  }

  // A suggestion or a choice sent as the next message; in Kloak Chat its placeholders go back
  // to the real values first, which the send masks again.
  sendFollowUp(text: string, fromSuggestion: boolean): Promise<SendResult | undefined> {
    const { mode, vault } = this.session;
    const typed = mode === 'protected' ? restoreText(text, vault) : text;
    return this.sendMessage(typed, [], { fromSuggestion });
  }
}
