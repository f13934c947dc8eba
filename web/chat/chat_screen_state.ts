// The main chat screen's state: one view snapshot that three units draw into — the rail, the
// open conversation and the session end — and the coordinator that builds them from the app
// root's one record, starts them once, and links them where one needs another.
import { ChatRailController } from './chat_rail_controller';
import {
  ConversationController,
  openingMode,
  storedAnswerChoices,
  type ConversationDeps,
} from './conversation_controller';
import { ownModel } from './models';
import { STORAGE_KEYS } from '../store/storage_keys';
import { emptyConversation, ScreenQuestions, ScreenViewStore, type ScreenView } from './screen_view';
import { SessionEndController, type SessionEnd } from './session_end_controller';

export type ChatScreenDeps = ConversationDeps & {
  sessionEnd?: SessionEnd;
  // Starts loading Kloak Chat's name model in the background; asked once, when the screen is up
  // in Kloak Chat (or first turns to it), so the first send does not pay for the load.
  prepareNameFinder?: () => void;
};

// What earlier builds left that nothing reads any more: the "off" parameter of the page's address
// (the entry is replaced, so Back does not bring it again) and the votes record.
function dropRetiredState(storage: ChatScreenDeps['storage']): void {
  try {
    storage.removeItem?.(STORAGE_KEYS.votes);
  } catch {
    // Storage refused: the record stays unread.
  }
  const location = globalThis.location;
  if (!location?.href) return;
  const url = new URL(location.href);
  if (!url.searchParams.has('off')) return;
  url.searchParams.delete('off');
  globalThis.history?.replaceState(globalThis.history.state, '', `${url.pathname}${url.search}${url.hash}`);
}

function openingView(deps: ChatScreenDeps): ScreenView {
  return {
    ...emptyConversation(openingMode(deps)),
    ready: false,
    notice: undefined,
    chats: [],
    shelves: { projects: Boolean(deps.projects), pictures: Boolean(deps.pictures) },
    projects: [],
    members: {},
    pictures: [],
    conversationId: '',
    dialog: undefined,
    model: ownModel,
    ...storedAnswerChoices(deps.storage),
  };
}

export class ChatScreenController {
  private readonly view: ScreenViewStore;
  readonly questions: ScreenQuestions;
  readonly conversation: ConversationController;
  readonly rail: ChatRailController;
  readonly sessionEnd: SessionEndController;
  private started = false;
  private attached = 0;
  private detach: (() => void)[] = [];

  constructor(private readonly deps: ChatScreenDeps) {
    this.view = new ScreenViewStore(openingView(deps));
    let nameFinderAsked = false;
    // Subscribed first, so the load starts before the screen draws the Kloak chat.
    this.view.subscribe(() => {
      const view = this.view.snapshot();
      if (nameFinderAsked || !view.ready || view.mode !== 'protected') return;
      nameFinderAsked = true;
      deps.prepareNameFinder?.();
    });
    this.questions = new ScreenQuestions(this.view);
    // Each unit reaches the others only through these links; they are called after all three
    // are built.
    this.conversation = new ConversationController(deps, this.view, this.questions, {
      askBeforeDiscard: (kind) => this.sessionEnd.askBeforeDiscard(kind),
      refreshList: () => this.rail.refreshList(),
    });
    this.rail = new ChatRailController(deps, this.view, this.conversation, (kind) =>
      this.sessionEnd.askBeforeDiscard(kind),
    );
    this.sessionEnd = new SessionEndController(deps.sessionEnd, this.view, this.questions, this.conversation);
  }

  snapshot = (): ScreenView => this.view.snapshot();

  subscribe = (listener: () => void): (() => void) => this.view.subscribe(listener);

  // Mounting: the start runs once for the controller's life, however often the view mounts.
  attach(): () => void {
    this.attached += 1;
    if (this.attached === 1) this.detach = [this.conversation.attach(), this.rail.attach()];
    if (!this.started) {
      this.started = true;
      void this.start();
    }
    return () => {
      this.attached -= 1;
      if (this.attached > 0) return;
      for (const stop of this.detach) stop();
      this.detach = [];
    };
  }

  private async start(): Promise<void> {
    dropRetiredState(this.deps.storage);
    const generation = this.conversation.generation;
    void this.conversation.loadHealth();
    await this.rail.load();
    if (generation === this.conversation.generation) this.view.set({ ready: true });
  }
}
