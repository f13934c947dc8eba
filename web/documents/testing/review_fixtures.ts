// Small deep-review records for tests: the document map of a one-chunk review.
import type { DeepReviewJob } from '../deep_job';

export const oneChunkMap = (): NonNullable<DeepReviewJob['documentMap']> => ({
  version: 1,
  sourceId: 'document-a',
  pageCount: 1,
  chunkCount: 1,
  sections: [],
  chunkAnalyses: [],
  consolidated: {},
});
