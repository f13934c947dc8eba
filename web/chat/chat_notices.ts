// The page's channel for the chat engine's notices: the send flow shows one through its port,
// the main chat screen listens and draws it in the dock.
import { translate } from '../i18n/index';
import type { ChatNotice } from './ports';

type NoticeListener = (notice: ChatNotice) => void;

const listeners = new Set<NoticeListener>();

export function showChatNotice(notice: ChatNotice): void {
  for (const listener of [...listeners]) {
    try {
      listener(notice);
    } catch {
      // One screen's failure does not keep the notice from the others.
    }
  }
}

export function subscribeChatNotices(listener: NoticeListener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The line a notice shows: its own text, else the catalogue's text for its code. */
export function noticeText(notice: ChatNotice): string | undefined {
  if (notice.text) return notice.text;
  switch (notice.code) {
    case 'deep-review-suggested':
      return translate('deepReview.suggest');
    case 'instructions-not-sent':
      return translate('projects.instructionsNotSent');
    case 'context-fitted':
      return undefined;
  }
}
