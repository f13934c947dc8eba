// The rail of the main chat screen: the chat list, the projects, the pictures on the shelf, and
// the chats moved, deleted or opened from it.
import { deleteChatSelection, listChats, type ChatStores } from './chat_store';
import { deletionOrder } from './chat_list';
import type { PictureStore } from './picture_store';
import type { NewProject, ProjectPatch, ProjectRecord, ProjectStore } from './projects';
import type { ConversationMode } from './record';
import type { LeaveAsk, ScreenView, ScreenViewStore } from './screen_view';
import type { KeyValueStorage } from './send_flow';
import { STORAGE_KEYS } from '../store/storage_keys';

export type RailDeps = {
  stores: ChatStores;
  // Where the rail's collapsed state is kept ("1", or no key when shown).
  storage: KeyValueStorage & { removeItem?(key: string): void };
  projects?: ProjectStore;
  pictures?: PictureStore;
};

// What the rail asks of the open conversation.
export type RailConversation = {
  keptChat(): { id: string; mode: ConversationMode } | undefined;
  // A new empty conversation in the open one's mode.
  reset(): void;
  startInProject(projectId: string, mode: ConversationMode): void;
  forgetProject(projectId: string): void;
  openKept(id: string): Promise<void>;
};

export class ChatRailController {
  constructor(
    private readonly deps: RailDeps,
    private readonly screen: ScreenViewStore,
    private readonly conversation: RailConversation,
    // Leaving an unkept Kloak chat with messages asks first.
    private readonly askBeforeDiscard: (kind: LeaveAsk) => Promise<boolean>,
  ) {}

  /** Whether the wide window's rail was left collapsed. */
  collapsed(): boolean {
    try {
      return this.deps.storage.getItem(STORAGE_KEYS.railCollapsed) === '1';
    } catch {
      return false;
    }
  }

  /** Keeps the rail's collapsed state and gives it back; refused storage keeps it for this page. */
  storeCollapsed(collapsed: boolean): boolean {
    try {
      if (collapsed) this.deps.storage.setItem(STORAGE_KEYS.railCollapsed, '1');
      else this.deps.storage.removeItem?.(STORAGE_KEYS.railCollapsed);
    } catch {
      // Storage refused: the state holds for this page.
    }
    return collapsed;
  }

  private get view(): ScreenView {
    return this.screen.snapshot();
  }

  private set(patch: Partial<ScreenView>): void {
    this.screen.set(patch);
  }

  // The shelves follow their stores while the screen is mounted.
  attach(): () => void {
    const stopProjects = this.deps.projects?.subscribe(() => this.showProjects());
    const stopPictures = this.deps.pictures?.subscribe(() => void this.refreshPictures());
    return () => {
      stopProjects?.();
      stopPictures?.();
    };
  }

  /** The list, the projects and the pictures read at the screen's start. */
  async load(): Promise<void> {
    try {
      await this.refreshList();
    } catch {
      // The screen becomes ready anyway; the list stays empty.
    }
    await this.deps.projects?.load().catch(() => undefined);
    this.showProjects();
    await this.refreshPictures();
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

  async openChat(id: string): Promise<void> {
    if (!this.view.ready || id === this.view.openId) return;
    if (!(await this.askBeforeDiscard('open-chat'))) return;
    await this.conversation.openKept(id);
  }

  // "New chat in this project": a chat of the project's mode that joins it when kept.
  async newChatInProject(projectId: string): Promise<boolean> {
    const project = this.deps.projects?.get(projectId);
    if (!this.view.ready || !project) return false;
    if (!(await this.askBeforeDiscard('discard'))) return false;
    this.conversation.startInProject(projectId, project.mode);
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
    const kept = this.conversation.keptChat();
    if (kept) modes[kept.id] = kept.mode;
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
    this.conversation.forgetProject(id);
    await this.refreshList().catch(() => undefined);
    return ok;
  }

  // Chats deleted from the rail; the list is refreshed in any case.
  async deleteChats(ids: readonly string[]): Promise<void> {
    await this.deleteEach(ids);
    await this.refreshList().catch(() => undefined);
  }

  // One by one through the chat store, the open chat last (closed first); the index is
  // written once for the whole selection.
  private async deleteEach(ids: readonly string[]): Promise<void> {
    const openId = this.view.openId;
    const order = deletionOrder(ids, openId);
    if (openId && order.includes(openId)) this.conversation.reset();
    try {
      await deleteChatSelection(order, this.deps.stores);
    } catch {
      // The list is refreshed in any case.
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
}
