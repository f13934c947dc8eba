// The chat engine's notices port: the send flow shows a notice through it, the main chat screen
// listens and draws it in the dock. One per application, built by the root.
import { translate } from '../i18n/index';
import type { ChatNotice, NoticesPort } from './ports';

type NoticeListener = (notice: ChatNotice) => void;

export function createChatNotices(): NoticesPort {
  const listeners = new Set<NoticeListener>();
  return {
    show(notice) {
      for (const listener of [...listeners]) {
        try {
          listener(notice);
        } catch {
          // One screen's failure does not keep the notice from the others.
        }
      }
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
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
