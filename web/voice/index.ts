// Voice: dictation with spoken numbers as digits.
export { DICTATION_LOCALES, dictationLanguage, dictationLocale, dictatedDraft } from './dictation';
export { DictationSession, pageDictation, type DictationNative } from './dictation_session';
export { normalizeSpokenNumbers } from './spoken_numbers';
export { samplesVoicePort } from './voice_port';
export { createWritingSampleStore, type WritingSampleStore } from './sample_store';
export { WritingSamplesPanel } from './WritingSamplesPanel';
export { ReadAloudVoiceCard } from './ReadAloudVoiceCard';
export { pageSpeech } from './speak_voice';
