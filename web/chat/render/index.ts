// The reply renderer's pure half: blocks from display runs, link filtering, sources, and the
// incremental work that keeps streaming linear. Drawing lives in ../RichReply.tsx.
export * from './blocks';
export { parseReply, ReplyParser } from './parse_reply';
export { parseInlines } from './inline';
export { filterBlock, isBoilerplate, type VerifiedHrefs } from './filter_links';
export {
  textSources,
  verifiedSourceList,
  primaryDestinations,
  verifiedHrefsOf,
  linkedHrefs,
  type ListedSource,
  type Destination,
} from './sources';
export {
  linkTarget,
  imageSource,
  storedPictureSource,
  directTarget,
  hostIsUnder,
  imagePolicy,
  type ImageSource,
} from './targets';
export { hostLabel } from './url_facts';
export { texToText } from './tex';
export { StreamingRuns, type StreamMode } from './streaming_runs';
export { frameDraw, pageClock, frameFallbackMs, type FrameClock, type FrameDraw } from './frame_draw';
export { reservedPhotoWidth, replyPlainText, isAccuracyFooter } from './photo_facts';
