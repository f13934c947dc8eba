// Documents in the chat: a question about a document already reviewed in depth is answered
// from that review, not by a chat request; a send refused for its file (scan-like, long, too
// large) is answered by the file's dialog; the review's dialogs, status line and ready card sit
// above the composer.
import type { Contribution } from '../chat/contributions';
import { refusalDialog, type RefusalCode } from '../chat/failure_texts';
import type { FileRefusalCode } from '../chat/ports';
import type { PageDocuments } from './documents_port';
import { isImageAttachment, isScannedDocument, type Attachment } from '../chat/prompt';

const isFileRefusal = (reason: RefusalCode): reason is FileRefusalCode => refusalDialog(reason) === 'file';

// The file a refusal is about: the scan-like one, else the first document.
function fileOfRefusal(reason: FileRefusalCode, attachments: readonly Attachment[]): Attachment | undefined {
  const documents = attachments.filter((a) => !isImageAttachment(a));
  return (reason === 'scanned' ? documents.find(isScannedDocument) : undefined) ?? documents[0];
}

export function documentsContribution(
  documents: Pick<PageDocuments, 'isDeepReviewFollowUp' | 'answerFollowUp' | 'reviewView' | 'fileRefused'>,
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
    onRefused(refused) {
      const { reason } = refused;
      const file = isFileRefusal(reason) ? fileOfRefusal(reason, refused.attachments) : undefined;
      if (!isFileRefusal(reason) || !file) return;
      documents.fileRefused({
        reason,
        draft: refused.text,
        file,
        mode: refused.mode,
        conversationId: refused.conversationId,
        resend: refused.resend,
      });
    },
    slots: { composerPanel: documents.reviewView },
  };
}
