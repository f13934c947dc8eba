// The main chat screen's controller: it owns the open conversation's session, the chat list
// and the connectivity monitor, and hands the view one snapshot to draw. Every asynchronous
// continuation checks the chat generation (bumped by every reset and opened chat) and the
// turn (bumped by every send and stop) before it touches the snapshot.
import { runLogOff } from '../account/log_off';
import { translate as translateKey } from '../i18n/index';
import {
  Scrubber,
  conversationTally,
  defaultViewSettings,
  isFloorType,
  maskKnownOriginals,
  openingViewSettings,
  restoreText,
  toDisplayPlaceholders,
  type MonthTally,
  type ReceiptEnvelope,
  type ViewSettings,
} from '../kloak/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { SETTINGS_SYNCED_EVENT } from '../store/setting_changes';
import { deleteChat, listChats, loadChat, markChatRead, saveChat, type ChatStores } from './chat_store';
import type { PictureEntry, PictureStore } from './picture_store';
import { projectMasker, type NewProject, type ProjectPatch, type ProjectRecord, type ProjectStore } from './projects';
import { noticeText, subscribeChatNotices } from './chat_notices';
import type { ChatKind, ChatMeta } from './chat_records';
import type { WebImage } from './chat_types';
import { isPhase, PhaseDisplay, type Phase, type PictureKind } from './progress';
import { cutAtCodePoint } from '../lib/code_points';
import { deletionOrder } from './chat_list';
import { ConnectivityMonitor, healthProbe } from './connectivity';
import { createDirectGate, createKloakGate } from './gates';
import type { ChatPorts, PendingOffer } from './ports';
import type { Contribution } from './contributions';
import type { Attachment } from './prompt';
import { restoreConversation, type ConversationMode } from './record';
import { reportMailUrl, type ReportKind } from './report_mail';
import type { ScreenEnv } from './screen_env';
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
import { ownModel } from './models';
import type { StreamMode } from './render/index';
import type { FetchLike } from './transport';

export type ScreenDialog =
  | { kind: 'keep' }
  | { kind: 'discard' }
  | { kind: 'kloak-consent'; model: string }
  | { kind: 'open-chat' }
  | { kind: 'switch-direct' }
  | { kind: 'clear'; kept: boolean };

// What leaving an unkept Kloak chat asks: a new chat, another chat, or Direct Chat.
export type LeaveAsk = 'discard' | 'open-chat' | 'switch-direct';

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
  streaming: string | undefined;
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
};

export type TurnProgress = { phase: Phase; caption: string | undefined; since: number; startedAt: number };

// What the composer's mode chip, answer chip and slash commands need to know of the service.
export type ComposerFacts = {
  directAvailable: boolean;
  effortReady: boolean;
  thoroughAvailable: boolean;
  // Kloak Chat hides only the protected terms when automatic detection is off.
  automaticDetection: boolean;
  // The service's own model is chosen (a long file then offers its thorough review).
  ownModel: boolean;
};

export type ChatScreenDeps = {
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
  sessionEnd?: SessionEnd;
  // Starts loading Kloak Chat's name model in the background; asked once, when the screen is up
  // in Kloak Chat (or first turns to it), so the first send does not pay for the load.
  prepareNameFinder?: () => void;
  // Every chat call's privacy receipt, for the ledger behind the privacy reports.
  onReceipt?: (envelope: ReceiptEnvelope) => void;
  // The first run is not done yet: the screen starts in Direct Chat whatever the start mode.
  firstRun?: boolean;
  // A new conversation starts once the screen is ready: its mode, and the one it replaced.
  onNewConversation?: (mode: ConversationMode, left: { mode: ConversationMode; messages: ChatMessage[] }) => void;
};

// How a session ends: the erases, the sign-out and the reload, as the application wires them.
export type SessionEnd = {
  leaveSync?: () => Promise<unknown>;
  /** The erase of logging off: its own keep list, storage reopened. */
  eraseForLogOff: () => Promise<void>;
  /** "Erase everything": the storage stays closed until the reload. */
  eraseEverything: () => Promise<void>;
  signOut: () => Promise<void>;
  reload: () => void;
  /** After logging off: the sign-in screen. */
  onLoggedOff: () => void;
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

const startsDirect = (storage: KeyValueStorage) => storage.getItem(STORAGE_KEYS.defaultResearch) !== '0';

const DELETED_ELSEWHERE_NOTICE_MS = 5000;

type Pending = { resolve: (yes: boolean) => void };

// The chat's open reminder offer for the next request. In Kloak its text goes out beside the
// gate, so every real value the chat's placeholder store knows is masked in it first.
export function pendingOfferFor(
  reminders: ChatPorts['reminders'],
  session: Pick<ChatSession, 'conversationId' | 'mode' | 'vault'>,
): PendingOffer | undefined {
  let pending: PendingOffer | undefined;
  try {
    pending = reminders.schedulePending(session.conversationId);
  } catch {
    return undefined;
  }
  if (!pending || session.mode !== 'protected') return pending;
  return { ...pending, what: maskKnownOriginals(pending.what, session.vault.all(), { keepNameStarts: false }) };
}

export class ChatScreenController {
  private view: ScreenView;
  private readonly listeners = new Set<() => void>();
  private session!: ChatSession;
  private generation = 0;
  private turn = 0;
  private started = false;
  private attached = 0;
  private health: Health = {};
  private readonly scrubber: Scrubber;
  private readonly phases: PhaseDisplay;
  private phaseTimer: { cancel(): void } | undefined;
  private readonly monitor: ConnectivityMonitor;
  private pending: Pending | undefined;
  private nameFinderAsked = false;
  private stopNotices: (() => void) | undefined;
  private stopShelves: (() => void) | undefined;
  // The project a new chat started from a project screen joins when it is kept.
  private nextProject: string | undefined;
  private readonly onPageHide = () => {
    if (this.session.mode === 'open_research')
      void this.session.saveThread(this.session.viewSettings, this.session.thread, this.session.mode);
  };

  // A linked device changed preferences the screen shows: they are read again.
  private readonly onSettingsSynced = () =>
    this.set({
      answer: { effort: readEffort(this.deps.storage), level: readNaturalLevel(this.deps.storage) },
      kloakWebSearch: this.deps.storage.getItem(STORAGE_KEYS.kloakWebSearch) === '1',
    });

  constructor(private readonly deps: ChatScreenDeps) {
    const mode: ConversationMode = deps.firstRun || startsDirect(deps.storage) ? 'open_research' : 'protected';
    this.view = {
      ready: false,
      mode,
      messages: [],
      references: {},
      busy: false,
      progress: undefined,
      pictureWait: undefined,
      announcement: undefined,
      streaming: undefined,
      errorLine: undefined,
      notice: undefined,
      chatNotice: undefined,
      chats: [],
      shelves: { projects: Boolean(deps.projects), pictures: Boolean(deps.pictures) },
      projects: [],
      members: {},
      pictures: [],
      projectId: undefined,
      openId: undefined,
      conversationId: '',
      kept: false,
      title: undefined,
      chatKind: 'chat',
      favourite: false,
      contextClipped: false,
      images: {},
      revealed: false,
      dialog: undefined,
      answer: { effort: readEffort(deps.storage), level: readNaturalLevel(deps.storage) },
      kloakWebSearch: deps.storage.getItem(STORAGE_KEYS.kloakWebSearch) === '1',
    };
    this.monitor = new ConnectivityMonitor(deps.env, healthProbe(deps.apiBase, deps.fetch), () =>
      this.set({ notice: this.monitor.notice }),
    );
    this.phases = new PhaseDisplay(() => deps.env.now());
    this.scrubber = deps.scrubber ?? new Scrubber();
    this.session = this.newSession(mode);
    // The types the user keeps as Kloaks in revealed view hold from the screen's first chat.
    this.session.viewSettings = openingViewSettings(undefined, deps.storage);
    this.view = { ...this.view, conversationId: this.session.conversationId };
    // A Kloak project's name and instructions are masked into its own vault, fail closed.
    deps.projects?.setMasker(projectMasker(this.scrubber, undefined));
  }

  // ---- the view's side -------------------------------------------------------------------

  snapshot = (): ScreenView => this.view;

  /** The screen's clock, which the progress and the picture wait are timed by. */
  now = (): number => this.deps.env.now();

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<ScreenView>): void {
    this.view = { ...this.view, ...patch, conversationId: this.session.conversationId };
    if (!this.nameFinderAsked && this.view.ready && this.view.mode === 'protected') {
      this.nameFinderAsked = true;
      this.deps.prepareNameFinder?.();
    }
    for (const listener of this.listeners) listener();
  }

  // Mounting: the start runs once for the controller's life, however often the view mounts.
  attach(): () => void {
    this.attached += 1;
    if (this.attached === 1) {
      this.monitor.start();
      globalThis.addEventListener?.('pagehide', this.onPageHide);
      this.stopNotices = subscribeChatNotices((notice) => {
        const text = noticeText(notice);
        if (text) this.set({ chatNotice: text });
      });
      globalThis.addEventListener?.(SETTINGS_SYNCED_EVENT, this.onSettingsSynced);
      const stopProjects = this.deps.projects?.subscribe(() => this.showProjects());
      const stopPictures = this.deps.pictures?.subscribe(() => void this.refreshPictures());
      this.stopShelves = () => {
        stopProjects?.();
        stopPictures?.();
      };
    }
    if (!this.started) {
      this.started = true;
      void this.start();
    }
    return () => {
      this.attached -= 1;
      if (this.attached > 0) return;
      this.monitor.stop();
      globalThis.removeEventListener?.('pagehide', this.onPageHide);
      globalThis.removeEventListener?.(SETTINGS_SYNCED_EVENT, this.onSettingsSynced);
      this.stopNotices?.();
      this.stopNotices = undefined;
      this.stopShelves?.();
      this.stopShelves = undefined;
    };
  }

  private async start(): Promise<void> {
    const generation = this.generation;
    void this.loadHealth();
    try {
      await this.refreshList();
    } catch {
      // The screen becomes ready anyway; the list stays empty.
    }
    await this.deps.projects?.load().catch(() => undefined);
    this.showProjects();
    await this.refreshPictures();
    if (generation === this.generation) this.set({ ready: true });
  }

  private async loadHealth(): Promise<void> {
    try {
      const response = await this.deps.fetch(`${this.deps.apiBase}/health`, {
        headers: { accept: 'application/json' },
      });
      if (!response.ok) return;
      this.health = readHealth(await response.json());
    } catch {
      // A failing "/health" keeps the defaults.
    }
  }

  /** The open conversation's id (kept or not). */
  get conversationId(): string {
    return this.session.conversationId;
  }

  // ---- the session -----------------------------------------------------------------------

  private newSession(mode: ConversationMode, conversationId?: string): ChatSession {
    const deps = this.deps;
    const auth = deps.authHeaders ?? (() => ({}));
    const id = conversationId ?? (deps.randomId ?? (() => crypto.randomUUID()))();
    // The getters below are read at each send; inside them `this` is the options object.
    // eslint-disable-next-line @typescript-eslint/no-this-alias
    const screen = this;
    const options = {
      scheduleCards: () => deps.ports.reminders.scheduleCards(),
      schedulePending: () => pendingOfferFor(deps.ports.reminders, session),
      onReceipt: deps.onReceipt,
    };
    const session: ChatSession = new ChatSession(
      {
        // Read at each send, so that a choice on the answer chip holds from the next turn.
        get answerEffort() {
          return screen.view.answer.effort;
        },
        get naturalWriting() {
          return screen.view.answer.level;
        },
        get kloakWebSearch() {
          return screen.view.kloakWebSearch;
        },
        kloakGate: createKloakGate(deps.apiBase, deps.fetch, auth, options),
        directGate: createDirectGate(deps.apiBase, deps.fetch, auth, options),
        scrubber: this.scrubber,
        ...deps.sendHooks,
        storage: deps.storage,
        ports: deps.ports,
        // "/health" may answer after the session began.
        get health() {
          return screen.health;
        },
        get windowSettings() {
          return windowSettingsFromHealth(screen.health);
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
        askKloakConsent: (model) => this.ask({ kind: 'kloak-consent', model }),
        askKeepChat: () => this.ask({ kind: 'keep' }),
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
          if (session === this.session) this.set({ streaming: text });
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
    void this.refreshList();
    return true;
  }

  private keepFailedText(): string {
    return translateKey('chats.keep.failed');
  }

  /** The list read again, after chats were written from outside the screen (the import). */
  async reloadList(): Promise<void> {
    await this.refreshList().catch(() => undefined);
  }

  /** Reads the chat list again, as after a sync brought or removed chats. */
  async refreshList(): Promise<void> {
    const chats = await listChats(this.deps.stores);
    this.set({ chats });
  }

  /**
   * After chats changed on another device: when the open kept chat among them no longer loads, a
   * new chat starts and a notice says why for a few seconds.
   */
  async closeIfDeletedElsewhere(changedIds: readonly string[]): Promise<void> {
    const openId = this.view.openId;
    if (!this.view.kept || !openId || !changedIds.includes(openId)) return;
    const generation = this.generation;
    const record = await loadChat(openId, {}, this.deps.stores).catch(() => null);
    if (record || generation !== this.generation || this.view.openId !== openId) return;
    this.reset(this.session.mode);
    const notice = translateKey('sync.deletedElsewhere');
    this.set({ notice });
    setTimeout(() => {
      if (this.view.notice === notice) this.set({ notice: undefined });
    }, DELETED_ELSEWHERE_NOTICE_MS);
  }

  private showProjects(): void {
    const store = this.deps.projects;
    if (!store) return;
    const members: Record<string, string> = {};
    for (const chatId of Object.keys(store.view().members)) {
      const project = store.projectOf(chatId);
      if (project) members[chatId] = project;
    }
    const projectId = this.view.projectId && store.get(this.view.projectId) ? this.view.projectId : undefined;
    this.set({ projects: store.all(), members, projectId });
  }

  private async refreshPictures(): Promise<void> {
    if (!this.deps.pictures) return;
    try {
      this.set({ pictures: await this.deps.pictures.list() });
    } catch {
      // The pictures stay as they were; "Files" shows what it had.
    }
  }

  private ask(dialog: ScreenDialog): Promise<boolean> {
    this.pending?.resolve(false);
    return new Promise<boolean>((resolve) => {
      this.pending = { resolve };
      this.set({ dialog });
    });
  }

  answer(yes: boolean): void {
    const pending = this.pending;
    this.pending = undefined;
    this.set({ dialog: undefined });
    pending?.resolve(yes);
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

  private endProgress(): Partial<ScreenView> {
    this.phaseTimer?.cancel();
    this.phaseTimer = undefined;
    this.phases.clear();
    return { progress: undefined, pictureWait: undefined };
  }

  // ---- operations ------------------------------------------------------------------------

  async sendMessage(
    text: string,
    attachments: Attachment[] = [],
    options: SendOptions = {},
  ): Promise<SendResult | undefined> {
    if (!this.view.ready) return undefined;
    if (this.monitor.blockSend()) return { status: 'refused', reason: 'offline' };
    const session = this.session;
    const turn = ++this.turn;
    const generation = this.generation;
    this.set({ busy: true, errorLine: undefined, chatNotice: undefined, ...this.beginProgress() });
    const result = await session.sendMessage(text, attachments, options);
    if (generation !== this.generation || session !== this.session) return result;
    const reference = session.lastReplyReference;
    const references = { ...this.view.references };
    if (result.status === 'sent' && reference) references[session.thread.displayHistory.length - 1] = reference;
    if (turn === this.turn) this.set({ busy: false, ...this.endProgress(), streaming: undefined, references });
    else this.set({ references });
    return result;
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
    const generation = this.generation;
    const turn = ++this.turn;
    this.set({ busy: true, errorLine: undefined, ...this.beginProgress() });
    const result = await session.reask(index);
    if (generation !== this.generation || session !== this.session || turn !== this.turn) return;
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
    else if (session.kept) void this.refreshList();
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
    else void this.refreshList();
    return ok;
  }

  /**
   * "Clear this conversation": asked first; a kept chat is deleted from this device and from
   * sync, and the conversation starts again empty in its mode.
   */
  async clearConversation(): Promise<boolean> {
    if (!this.view.ready) return false;
    const keptId = this.session.kept?.id;
    if (!(await this.ask({ kind: 'clear', kept: keptId !== undefined }))) return false;
    if (keptId && this.session.kept?.id !== keptId) return false;
    this.reset(this.session.mode);
    if (keptId) {
      await deleteChat(keptId, {}, this.deps.stores).catch(() => undefined);
      await this.refreshList().catch(() => undefined);
    }
    return true;
  }

  // An unkept Kloak chat with messages is left only when the user says so: every way out of it
  // (New chat, the fresh-chat banner, a Direct link in a reply, another chat) asks here first.
  async askBeforeDiscard(kind: LeaveAsk = 'discard'): Promise<boolean> {
    const session = this.session;
    if (session.mode !== 'protected' || session.kept || session.thread.displayHistory.length === 0) return true;
    return this.ask({ kind });
  }

  private reset(mode: ConversationMode): void {
    const left = { mode: this.session.mode, messages: this.session.thread.displayHistory };
    this.generation += 1;
    this.nextProject = undefined;
    this.turn += 1;
    this.session.close();
    this.session = this.newSession(mode);
    if (this.view.ready) this.deps.onNewConversation?.(mode, left);
    this.set({
      mode,
      messages: [],
      references: {},
      busy: false,
      ...this.endProgress(),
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
    });
  }

  async newChat(mode: ConversationMode = this.session.mode): Promise<void> {
    if (!this.view.ready) return;
    if (!(await this.askBeforeDiscard('discard'))) return;
    this.reset(mode);
  }

  // "New chat in this project": a chat of the project's mode that joins it when kept.
  async newChatInProject(projectId: string): Promise<boolean> {
    const project = this.deps.projects?.get(projectId);
    if (!this.view.ready || !project) return false;
    if (!(await this.askBeforeDiscard('discard'))) return false;
    this.reset(project.mode);
    this.nextProject = projectId;
    this.set({ projectId });
    return true;
  }

  // ---- projects and pictures ---------------------------------------------------------------

  async createProject(fields: NewProject): Promise<ProjectRecord | 'failed'> {
    return this.deps.projects ? this.deps.projects.create(fields) : 'failed';
  }

  async updateProject(id: string, patch: ProjectPatch): Promise<ProjectRecord | null> {
    return this.deps.projects ? this.deps.projects.update(id, patch) : null;
  }

  // The modes of the kept chats and the open one, which a move checks against the project's.
  private chatModes(): Record<string, ConversationMode> {
    const modes: Record<string, ConversationMode> = {};
    for (const meta of this.view.chats) modes[meta.id] = meta.conversationMode;
    if (this.session.kept) modes[this.session.kept.id] = this.session.mode;
    return modes;
  }

  async moveChats(ids: readonly string[], projectId: string | null): Promise<boolean> {
    const store = this.deps.projects;
    if (!store) return false;
    const ok = await store.move(ids, projectId, this.chatModes());
    if (ok && this.view.openId && ids.includes(this.view.openId))
      this.set({ projectId: store.projectOf(this.view.openId) ?? undefined });
    return ok;
  }

  // Deleting a project sends its chats back to the list, or with `withChats` deletes them
  // too, the open one last (closed first).
  async deleteProject(id: string, withChats = false): Promise<boolean> {
    const store = this.deps.projects;
    if (!store) return false;
    const chats = Object.entries(this.view.members)
      .filter(([, project]) => project === id)
      .map(([chatId]) => chatId);
    if (withChats) await this.deleteEach(chats);
    const ok = await store.remove(id);
    if (this.nextProject === id) this.nextProject = undefined;
    await this.refreshList().catch(() => undefined);
    return ok;
  }

  // Chats deleted from the rail; the list is refreshed in any case.
  async deleteChats(ids: readonly string[]): Promise<void> {
    await this.deleteEach(ids);
    await this.refreshList().catch(() => undefined);
  }

  // One by one through the chat store, the open chat last (closed first).
  private async deleteEach(ids: readonly string[]): Promise<void> {
    const openId = this.view.openId;
    for (const chatId of deletionOrder(ids, openId)) {
      if (chatId === openId) this.reset(this.session.mode);
      try {
        await deleteChat(chatId, {}, this.deps.stores);
      } catch {
        // The list is refreshed in any case.
      }
    }
  }

  pictureThumb(name: string): Promise<string | undefined> {
    return this.deps.pictures?.thumb(name).catch(() => undefined) ?? Promise.resolve(undefined);
  }

  picture(name: string): Promise<string | undefined> {
    return this.deps.pictures?.picture(name).catch(() => undefined) ?? Promise.resolve(undefined);
  }

  async removePicture(name: string): Promise<boolean> {
    if (!this.deps.pictures) return false;
    try {
      await this.deps.pictures.remove(name);
    } catch {
      return false;
    }
    await this.refreshPictures();
    return true;
  }

  // A new Direct chat with the own model; leaving an unkept Kloak chat asks first. The
  // composer's draft stays, as it lives in the view.
  async startDirectChat(): Promise<boolean> {
    if (!this.view.ready) return false;
    if (!(await this.askBeforeDiscard('switch-direct'))) return false;
    this.reset('open_research');
    return true;
  }

  async openChat(id: string): Promise<void> {
    if (!this.view.ready || id === this.view.openId) return;
    if (!(await this.askBeforeDiscard('open-chat'))) return;
    this.nextProject = undefined;
    this.generation += 1;
    this.turn += 1;
    const generation = this.generation;
    this.session.close();
    await this.deps.ports.sync.prepareOpen(id).catch(() => undefined);
    if (generation !== this.generation) return;
    const record = await loadChat(id, {}, this.deps.stores);
    if (generation !== this.generation) return;
    if (!record) {
      this.set({ errorLine: translateKey('bookmark.openFailed') });
      return;
    }
    const mode = record.meta.conversationMode;
    const restored = restoreConversation(record.snapshot);
    const session = this.newSession(mode, restored.vault.conversationId);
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
        if (marked) void this.refreshList().catch(() => undefined);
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
    });
  }

  /** The open chat's privacy tally, as its receipts counted it. */
  chatReportTally(): MonthTally | undefined {
    return conversationTally(this.session.vault.conversationId);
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

  /**
   * Ends the session: "log-off" erases, signs out and shows the sign-in screen; "erase" erases
   * everything and reloads the page.
   */
  async endSession(kind: 'log-off' | 'erase'): Promise<void> {
    const end = this.deps.sessionEnd;
    if (!end) return;
    if (kind === 'erase') {
      this.reset('protected');
      await end.eraseEverything().catch(() => undefined);
      end.reload();
      return;
    }
    await runLogOff({
      leaveSync: end.leaveSync,
      stopScreen: () => this.reset('protected'),
      erase: end.eraseForLogOff,
      resetScreen: () => {
        this.reset('protected');
        this.set({ chats: [], dialog: undefined });
      },
      signOut: end.signOut,
      onLoggedOff: end.onLoggedOff,
    });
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
    };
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
      if (mode === 'protected') session.model = ownModel;
      return;
    }
    if (mode === 'open_research' && !this.composerFacts().directAvailable) return;
    const leaving = session.mode === 'protected' && session.thread.displayHistory.length > 0;
    if (leaving && !(await this.ask({ kind: 'switch-direct' }))) return;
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
