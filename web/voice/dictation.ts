// Dictation's rules: the recogniser locale of the interface language, and what each dictation
// message does to the composer's draft.
import type { DictationKind } from '../shell/index';
import { normalizeSpokenNumbers } from './spoken_numbers';

export const DICTATION_LOCALES: Readonly<Record<string, string>> = {
  en: 'en-US',
  nl: 'nl-NL',
  de: 'de-DE',
  fr: 'fr-FR',
  it: 'it-IT',
  es: 'es-ES',
  pt: 'pt-PT',
  sv: 'sv-SE',
  da: 'da-DK',
  nb: 'nb-NO',
  pl: 'pl-PL',
};

/** The supported language of a tag ("no" and "nn" count as "nb"), or undefined. */
export function dictationLanguage(tag: string): string | undefined {
  const language = tag.split(/[-_]/)[0]!.toLowerCase();
  const base = language === 'no' || language === 'nn' ? 'nb' : language;
  return base in DICTATION_LOCALES ? base : undefined;
}

/** The recogniser locale for a catalogue language tag. */
export function dictationLocale(tag: string): string {
  const language = dictationLanguage(tag);
  if (!language) return 'en-US';
  if (language === 'nb') return 'nb-NO';
  if (tag.includes('-') && tag.length <= 10) return tag;
  return DICTATION_LOCALES[language]!;
}

/** The kept draft with the dictated text after it, spoken numbers written as digits. */
export function dictatedDraft(kept: string, text: string, locale: string): string {
  if (text === '') return normalizeSpokenNumbers(kept, locale);
  const space = kept !== '' && !/\s$/.test(kept) ? ' ' : '';
  return normalizeSpokenNumbers(kept + space + text, locale);
}

/** Which text a session's end shows (none for a plain end). */
export type DictationNoticeKey =
  'dictationDenied' | 'dictationUnavailable' | 'dictationFailed' | 'dictationNoMicrophone';
export type DictationNotice = DictationNoticeKey | undefined;

export function dictationEndNotice(kind: DictationKind): DictationNotice {
  if (kind === 'denied') return 'dictationDenied';
  if (kind === 'unavailable') return 'dictationUnavailable';
  if (kind === 'failed') return 'dictationFailed';
  if (kind === 'no-microphone') return 'dictationNoMicrophone';
  return undefined;
}
