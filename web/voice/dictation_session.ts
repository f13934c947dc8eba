// The dictation flag and kept draft of the main chat screen, and the handling of the native
// side's dictation messages.
import type { DictationPort, DictationScreen } from '../chat/ports';
import { getCatalogLocale, macTexts } from '../i18n/index';
import type { DictationKind, WebMessage } from '../shell/index';
import { dictatedDraft, dictationEndNotice, dictationLocale, type DictationNoticeKey } from './dictation';

export type DictationNative = {
  start(locale: string): Promise<unknown>;
  stop(): Promise<unknown>;
  listen(handler: (message: WebMessage) => void): () => void;
  language(): string;
  text(key: DictationNoticeKey): string;
};

export class DictationSession implements DictationPort {
  private dictating = false;
  private kept = '';
  private screen: DictationScreen | undefined;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly native: DictationNative) {}

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  isDictating = () => this.dictating;

  attach(screen: DictationScreen): () => void {
    this.screen = screen;
    const stopListening = this.native.listen((message) => {
      if (message.type === 'dictation') this.handle(message.kind, message.text);
    });
    return () => {
      stopListening();
      if (this.screen === screen) this.screen = undefined;
    };
  }

  toggle(draft: string): void {
    if (this.dictating) {
      // The flag stays until the session's end message.
      this.native.stop().catch(() => {});
      return;
    }
    this.kept = draft;
    this.screen?.showNotice(undefined);
    this.setDictating(true);
    this.native.start(dictationLocale(this.native.language())).catch(() => this.setDictating(false));
  }

  handle(kind: DictationKind, text: string): void {
    if (kind === 'partial' || kind === 'final') {
      // Text of a session this page no longer runs (its start was rejected, or it ended).
      if (!this.dictating) return;
      this.screen?.setDraft(dictatedDraft(this.kept, text, dictationLocale(this.native.language())));
      return;
    }
    this.setDictating(false);
    const notice = dictationEndNotice(kind);
    if (notice) this.screen?.showNotice(() => this.native.text(notice));
    this.screen?.focusComposer();
  }

  private setDictating(on: boolean) {
    if (this.dictating === on) return;
    this.dictating = on;
    for (const listener of this.listeners) listener();
  }
}

/** The session of the desktop page, on the native commands. */
export function pageDictation(bridge: {
  dictationStart(locale: string): Promise<unknown>;
  dictationStop(): Promise<unknown>;
  onNativeEvent(handler: (message: WebMessage) => void): () => void;
}): DictationSession {
  return new DictationSession({
    start: (locale) => bridge.dictationStart(locale),
    stop: () => bridge.dictationStop(),
    listen: (handler) => bridge.onNativeEvent(handler),
    language: () => getCatalogLocale(),
    text: (key) => macTexts()[key],
  });
}
