// The shell's own fixed texts: shown before (or instead of) the text catalogue, so they
// cannot depend on it. theme-boot.js and index.html carry the same texts.
export const LOADING_TEXT = 'Loading Orvane…';
export const START_FAILED_TEXT = 'Orvane failed to start. Hard-refresh, or open ';
export const CHAT_ERROR_TEXT = 'Orvane hit an error loading chat.';
