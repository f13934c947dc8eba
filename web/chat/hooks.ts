// What the chat screen takes from the areas above it (voice), wired by the app root. Each has a
// stand-in that does nothing, for the screen without them.

/** A notice of the voice features, as a text read when drawn. */
export type VoiceNotice = (() => string) | undefined;

/** What dictation needs of the main chat screen. */
export interface DictationScreen {
  setDraft(text: string): void;
  /** The notice's text, read each time it is drawn so that it follows a language switch; none clears it. */
  showNotice(text: VoiceNotice): void;
  focusComposer(): void;
}

/** Dictation as the main chat screen uses it: the flag, the toggle and the screen it fills. */
export interface DictationPort {
  subscribe(listener: () => void): () => void;
  isDictating(): boolean;
  /** Starts with `draft` kept, or asks a running session to stop. */
  toggle(draft: string): void;
  attach(screen: DictationScreen): () => void;
}

export const noDictation: DictationPort = {
  subscribe: () => () => {},
  isDictating: () => false,
  toggle: () => {},
  attach: () => () => {},
};

/** Reading replies aloud, as the main chat screen uses it. */
export interface SpeechPort {
  /** Starts reading; `onEnd` follows once when it ends. */
  speak(text: string, onEnd: () => void): Promise<'started' | 'no-voice' | 'failed'>;
  stop(): void;
}
