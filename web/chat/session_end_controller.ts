// How the main chat screen lets go of what it holds: logging off, erasing everything, and the
// question before an unkept Kloak chat is dropped.
import { runLogOff } from '../account/log_off';
import type { LeaveAsk, ScreenQuestions, ScreenViewStore } from './screen_view';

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

// What ending asks of the open conversation.
export type EndingConversation = {
  holdsUnkeptKloak(): boolean;
  // Closes the open conversation and starts an empty one in the mode.
  reset(mode: 'protected'): void;
};

export class SessionEndController {
  constructor(
    private readonly end: SessionEnd | undefined,
    private readonly screen: ScreenViewStore,
    private readonly questions: ScreenQuestions,
    private readonly conversation: EndingConversation,
  ) {}

  // An unkept Kloak chat with messages is left only when the user says so: every way out of it
  // (New chat, the fresh-chat banner, a Direct link in a reply, another chat) asks here first.
  async askBeforeDiscard(kind: LeaveAsk = 'discard'): Promise<boolean> {
    if (!this.conversation.holdsUnkeptKloak()) return true;
    return this.questions.ask({ kind });
  }

  /**
   * Ends the session: "log-off" erases, signs out and shows the sign-in screen; "erase" erases
   * everything and reloads the page.
   */
  async endSession(kind: 'log-off' | 'erase'): Promise<void> {
    const end = this.end;
    if (!end) return;
    if (kind === 'erase') {
      this.conversation.reset('protected');
      await end.eraseEverything().catch(() => undefined);
      end.reload();
      return;
    }
    await runLogOff({
      leaveSync: end.leaveSync,
      stopScreen: () => this.conversation.reset('protected'),
      erase: end.eraseForLogOff,
      resetScreen: () => {
        this.conversation.reset('protected');
        this.screen.set({ chats: [], dialog: undefined });
      },
      signOut: end.signOut,
      onLoggedOff: end.onLoggedOff,
    });
  }
}
