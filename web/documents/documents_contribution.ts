// Documents in the chat: a question about a document already reviewed in depth is answered
// from that review, not by a chat request; the review's dialogs, status line and ready card
// sit above the composer.
import type { Contribution } from '../chat/contributions';
import type { PageDocuments } from './documents_port';
import { isImageAttachment } from '../chat/prompt';

export function documentsContribution(
  documents: Pick<PageDocuments, 'isDeepReviewFollowUp' | 'answerFollowUp' | 'reviewView'>,
): Contribution {
  return {
    name: 'documents',
    beforeSend(draft) {
      const attachesDocument = draft.attachments.some((a) => !isImageAttachment(a));
      if (
        attachesDocument ||
        !documents.isDeepReviewFollowUp(draft.text, draft.conversationId, draft.mode, draft.thread.wireHistory)
      )
        return { kind: 'go' };
      return { kind: 'answer', answer: (input) => documents.answerFollowUp(input) };
    },
    slots: { composerPanel: documents.reviewView },
  };
}
