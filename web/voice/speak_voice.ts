// The chosen English voice (a preference that device sync carries) and the page's reader.
import type { SpeechPort } from '../chat/ports';
import { getCatalogLocale } from '../i18n/index';
import { STORAGE_KEYS, type SettingReporter } from '../store/index';
import { isSpeakVoiceId, ReadAloud, webSpeech, type SpeakVoiceId } from './read_aloud';

type Store = Pick<Storage, 'getItem' | 'setItem'>;

export function readSpeakVoice(storage: Store | undefined): SpeakVoiceId {
  let stored: string | null = null;
  try {
    stored = storage?.getItem(STORAGE_KEYS.speakVoice) ?? null;
  } catch {
    stored = null;
  }
  return isSpeakVoiceId(stored) ? stored : 'us-female';
}

export function storeSpeakVoice(storage: Store | undefined, id: SpeakVoiceId, changes: SettingReporter | null): void {
  let old: string | null = null;
  try {
    old = storage?.getItem(STORAGE_KEYS.speakVoice) ?? null;
  } catch {
    old = null;
  }
  // Linked devices share the voice; an unchanged choice is not reported.
  changes?.report({ key: 'speakVoice.v1', value: id }, old, id);
  try {
    storage?.setItem(STORAGE_KEYS.speakVoice, id);
  } catch {
    // Storage refused: the choice holds for this page only through the card's state.
  }
}

/** The one reader of the page: a new reading anywhere stops the one before. */
export const pageReader = new ReadAloud(webSpeech);

/** Reading replies for the main chat screen, with the chosen voice and the catalogue language. */
export function pageSpeech(storage: () => Store | undefined): SpeechPort {
  return {
    speak: (text, onEnd) =>
      pageReader.speakText(text, { voiceId: readSpeakVoice(storage()), appLocale: getCatalogLocale(), onEnd }),
    stop: () => pageReader.stop(),
  };
}
