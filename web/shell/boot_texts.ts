// The shell's own fixed texts: shown before (or instead of) the text catalogue, so they
// cannot depend on it. theme-boot.js and index.html carry the same texts.
export const LOADING_TEXT = 'Loading Orvane…';

/** The loading line in the language loading-text.js chose before the first paint. */
export function loadingText(): string {
  const chosen = (globalThis as { orvaneLoadingText?: unknown }).orvaneLoadingText;
  return typeof chosen === 'string' && chosen ? chosen : LOADING_TEXT;
}
export const START_FAILED_TEXT = 'Orvane failed to start. Hard-refresh, or open ';
export const CHAT_ERROR_TEXT = 'Orvane hit an error loading chat.';
