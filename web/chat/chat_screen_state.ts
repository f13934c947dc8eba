// The main chat screen's controller: it owns the open conversation's session, the chat list
// and the connectivity monitor, and hands the view one snapshot to draw. Every asynchronous
// continuation checks the chat generation (bumped by every reset and opened chat) and the
// turn (bumped by every send and stop) before it touches the snapshot.
import { runLogOff } from '../account/log_off';
import { translate as translateKey } from '../i18n/index';
import { Scrubber, defaultViewSettings, type ViewSettings } from '../kloak/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { listChats, loadChat, saveChat, type ChatStores } from './chat_store';
import type { ChatMeta } from './chat_records';
import { ConnectivityMonitor, healthProbe } from './connectivity';
import { createDirectGate, createKloakGate } from './gates';
import type { ChatPorts } from './ports';
import { restoreConversation, type ConversationMode } from './record';
import { reportMailUrl, type ReportKind } from './report_mail';
import type { ScreenEnv } from './screen_env';
import { ChatSession, type KeptChat, type KeyValueStorage, type SendResult } from './send_flow';
import { deriveDisplayHistory, type ChatMessage } from './thread';
import type { FetchLike } from './transport';

export type ScreenDialog =
  { kind: 'keep' } | { kind: 'discard' } | { kind: 'kloak-consent'; model: string } | { kind: 'open-chat' };

export type ScreenView = {
  ready: boolean;
  mode: ConversationMode;
  messages: ChatMessage[];
  // The reply reference of each answer, by its display index.
  references: Record<number, string>;
  busy: boolean;
  phase: string | undefined;
  streaming: string | undefined;
  errorLine: string | undefined;
  notice: string | undefined;
  chats: ChatMeta[];
  openId: string | undefined;
  kept: boolean;
  title: string | undefined;
  revealed: boolean;
  dialog: ScreenDialog | undefined;
};

export type ChatScreenDeps = {
  apiBase: string;
  fetch: FetchLike;
  authHeaders?: () => Record<string, string>;
  stores: ChatStores;
  storage: KeyValueStorage & { removeItem?(key: string): void };
  env: ScreenEnv;
  ports: ChatPorts;
  buildId: string;
  openUrl: (url: string) => void;
  randomId?: () => string;
  sessionEnd?: SessionEnd;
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
  return out;
}

const startsDirect = (storage: KeyValueStorage) => storage.getItem(STORAGE_KEYS.defaultResearch) !== '0';

type Pending = { resolve: (yes: boolean) => void };

export class ChatScreenController {
  private view: ScreenView;
  private readonly listeners = new Set<() => void>();
  private session!: ChatSession;
  private generation = 0;
  private turn = 0;
  private started = false;
  private attached = 0;
  private health: Health = {};
  private readonly scrubber = new Scrubber();
  private readonly monitor: ConnectivityMonitor;
  private pending: Pending | undefined;
  private readonly onPageHide = () => {
    if (this.session.mode === 'open_research')
      void this.session.saveThread(this.session.viewSettings, this.session.thread, this.session.mode);
  };

  constructor(private readonly deps: ChatScreenDeps) {
    const mode: ConversationMode = startsDirect(deps.storage) ? 'open_research' : 'protected';
    this.view = {
      ready: false,
      mode,
      messages: [],
      references: {},
      busy: false,
      phase: undefined,
      streaming: undefined,
      errorLine: undefined,
      notice: undefined,
      chats: [],
      openId: undefined,
      kept: false,
      title: undefined,
      revealed: false,
      dialog: undefined,
    };
    this.monitor = new ConnectivityMonitor(deps.env, healthProbe(deps.apiBase, deps.fetch), () =>
      this.set({ notice: this.monitor.notice }),
    );
    this.session = this.newSession(mode);
  }

  // ---- the view's side -------------------------------------------------------------------

  snapshot = (): ScreenView => this.view;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<ScreenView>): void {
    this.view = { ...this.view, ...patch };
    for (const listener of this.listeners) listener();
  }

  // Mounting: the start runs once for the controller's life, however often the view mounts.
  attach(): () => void {
    this.attached += 1;
    if (this.attached === 1) {
      this.monitor.start();
      globalThis.addEventListener?.('pagehide', this.onPageHide);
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

  // ---- the session -----------------------------------------------------------------------

  private newSession(mode: ConversationMode, conversationId?: string): ChatSession {
    const deps = this.deps;
    const options = { scheduleCards: () => true };
    const auth = deps.authHeaders ?? (() => ({}));
    const id = conversationId ?? (deps.randomId ?? (() => crypto.randomUUID()))();
    const session: ChatSession = new ChatSession(
      {
        kloakGate: createKloakGate(deps.apiBase, deps.fetch, auth, options),
        directGate: createDirectGate(deps.apiBase, deps.fetch, auth, options),
        scrubber: this.scrubber,
        storage: deps.storage,
        ports: deps.ports,
        health: this.health,
        isOnline: () => this.monitor.connectivity !== 'offline',
        askKloakConsent: (model) => this.ask({ kind: 'kloak-consent', model }),
        askKeepChat: () => this.ask({ kind: 'keep' }),
        saveChat: (record, meta) => this.store(session, record.wireHistory, record.displayHistory, meta),
        onThread: (thread) => {
          if (session === this.session) this.set({ messages: thread.displayHistory, streaming: undefined });
        },
        onStatus: (phase) => {
          if (session === this.session) this.set({ phase });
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
    void this.refreshList();
    return true;
  }

  private keepFailedText(): string {
    return translateKey('chats.keep.failed');
  }

  private async refreshList(): Promise<void> {
    const chats = await listChats(this.deps.stores);
    this.set({ chats });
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

  // ---- operations ------------------------------------------------------------------------

  async sendMessage(text: string): Promise<SendResult | undefined> {
    if (!this.view.ready) return undefined;
    if (this.monitor.blockSend()) return { status: 'refused', reason: 'offline' };
    const session = this.session;
    const turn = ++this.turn;
    const generation = this.generation;
    this.set({ busy: true, errorLine: undefined, phase: 'thinking' });
    const result = await session.sendMessage(text);
    if (generation !== this.generation || session !== this.session) return result;
    const reference = session.lastReplyReference;
    const references = { ...this.view.references };
    if (result.status === 'sent' && reference) references[session.thread.displayHistory.length - 1] = reference;
    if (turn === this.turn) this.set({ busy: false, phase: undefined, streaming: undefined, references });
    else this.set({ references });
    return result;
  }

  stopTurn(): void {
    this.turn += 1;
    this.session.stop();
    this.set({ busy: false, phase: undefined, streaming: undefined });
  }

  async reask(index: number): Promise<void> {
    if (!this.view.ready || this.session.busy) return;
    const session = this.session;
    const generation = this.generation;
    const turn = ++this.turn;
    this.set({ busy: true, errorLine: undefined, phase: 'thinking' });
    const result = await session.reask(index);
    if (generation !== this.generation || session !== this.session || turn !== this.turn) return;
    const references = { ...this.view.references };
    if (result.status === 'sent' && session.lastReplyReference)
      references[session.thread.displayHistory.length - 1] = session.lastReplyReference;
    this.set({ busy: false, phase: undefined, streaming: undefined, references });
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

  // An unkept Kloak chat with messages is left only when the user says so.
  private async mayLeave(kind: 'discard' | 'open-chat'): Promise<boolean> {
    const session = this.session;
    if (session.mode !== 'protected' || session.kept || session.thread.displayHistory.length === 0) return true;
    return this.ask({ kind });
  }

  private reset(mode: ConversationMode): void {
    this.generation += 1;
    this.turn += 1;
    this.session.close();
    this.session = this.newSession(mode);
    this.set({
      mode,
      messages: [],
      references: {},
      busy: false,
      phase: undefined,
      streaming: undefined,
      errorLine: undefined,
      openId: undefined,
      kept: false,
      title: undefined,
      revealed: false,
    });
  }

  async newChat(mode: ConversationMode = this.session.mode): Promise<void> {
    if (!this.view.ready) return;
    if (!(await this.mayLeave('discard'))) return;
    this.reset(mode);
  }

  async openChat(id: string): Promise<void> {
    if (!this.view.ready || id === this.view.openId) return;
    if (!(await this.mayLeave('open-chat'))) return;
    this.generation += 1;
    this.turn += 1;
    const generation = this.generation;
    this.session.close();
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
      kind: 'chat',
      favourite: record.meta.favorite === true,
    };
    this.session = session;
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
      phase: undefined,
      streaming: undefined,
      errorLine: undefined,
      openId: record.meta.id,
      kept: true,
      title: record.meta.title,
      revealed: restored.settings.viewMode === 'restored',
    });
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
}
