// Draws the open review of the review session, if any: the document review when a document or
// photo is attached, the message review otherwise.
import { useEffect, useState } from 'react';
import { MessageReviewDialog } from './MessageReviewDialog';
import { PrivacyHub } from './PrivacyHub';
import type { ReviewRequest, ReviewSession } from './review_session';

export function ReviewHost({ session }: { session: ReviewSession }) {
  const [request, setRequest] = useState<ReviewRequest | undefined>(undefined);
  useEffect(() => session.subscribe(setRequest), [session]);
  if (!request) return null;
  if (request.contentKind === 'document')
    return (
      <PrivacyHub
        filename={request.filename}
        rows={request.rows}
        extras={request.extras}
        automaticEnabled={request.automaticEnabled}
        onSubmit={request.send}
        onCancel={request.cancel}
        onAddTerm={(phrase) => request.addTerm(phrase, true)}
        onRemoveTerms={request.removeTerms}
        onRescan={request.rescan}
      />
    );
  return (
    <MessageReviewDialog
      rows={request.rows}
      onSend={request.send}
      onCancel={request.cancel}
      onAddTerm={request.addTerm}
    />
  );
}
