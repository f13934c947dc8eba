// A long file in the send: asked to be read in full, the send is refused so the screen can offer
// the deep review (or say the file is too large for it); otherwise the send goes on with a
// notice that a deep review could read all of it.
import type { Contribution } from '../chat/contributions';
import { isOutsideModel } from '../chat/models';
import { asksForDeepReview, DEEP_REVIEW_LIMIT, isImageAttachment, isLongAttachment } from '../chat/prompt';

export function deepReviewContribution(): Contribution {
  return {
    name: 'deep-review',
    beforeSend(draft) {
      if (isOutsideModel(draft.model) || draft.options.confirmedReview) return { kind: 'go' };
      const long = draft.attachments.filter((a) => !isImageAttachment(a)).find(isLongAttachment);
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
