// Draws the open review of the review session, if any.
import { useEffect, useState } from 'react';
import { MessageReviewDialog } from './MessageReviewDialog';
import type { ReviewRequest, ReviewSession } from './review_session';

export function ReviewHost({ session }: { session: ReviewSession }) {
  const [request, setRequest] = useState<ReviewRequest | undefined>(undefined);
  useEffect(() => session.subscribe(setRequest), [session]);
  if (!request) return null;
  return (
    <MessageReviewDialog
      rows={request.rows}
      onSend={request.send}
      onCancel={request.cancel}
      onAddTerm={request.addTerm}
    />
  );
}
