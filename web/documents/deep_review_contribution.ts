// A scan-like file in the send is refused, since reading it would mean guessing. A long file
// asked to be read in full is refused so the screen can offer the deep review (or say the file
// is too large for it); otherwise the send goes on with a notice that a deep review could read
// all of it. Registered after the documents' own step, so a question about a file already read
// in full is answered first.
import type { Contribution } from '../chat/contributions';
import { isOutsideModel } from '../chat/models';
import {
  asksForDeepReview,
  DEEP_REVIEW_LIMIT,
  isImageAttachment,
  isLongAttachment,
  isScannedDocument,
} from '../chat/prompt';

export function deepReviewContribution(): Contribution {
  return {
    name: 'deep-review',
    beforeSend(draft) {
      const documents = draft.attachments.filter((a) => !isImageAttachment(a));
      if (documents.some(isScannedDocument)) return { kind: 'refuse', reason: 'scanned' };
      if (isOutsideModel(draft.model) || draft.options.confirmedReview) return { kind: 'go' };
      const long = documents.find(isLongAttachment);
      if (!long) return { kind: 'go' };
      // The attached text is cut; the whole file's length decides whether it can be read in full.
      const chars = long.extracted?.chars ?? long.text.length;
      if (asksForDeepReview(draft.text))
        return { kind: 'refuse', reason: chars > DEEP_REVIEW_LIMIT ? 'too-large' : 'deep-review' };
      draft.notify({ code: 'deep-review-suggested' });
      return { kind: 'go' };
    },
  };
}
