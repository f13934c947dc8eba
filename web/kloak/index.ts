// Public surface of the masking engine. Other areas import from here only.
export * from './types';
export * from './vault';
export * from './placeholders';
export * from './view_settings';
// sealPayload stays inside the engine: a payload is only made by applyAndSeal or cut from one.
export {
  FailClosedError,
  GateRejectedError,
  isSealedPayload,
  rawTextOf,
  requireSealedPayload,
  resealSlice,
  scrubCountsOf,
  type ScrubCounts,
  type ScrubEvent,
  type SealedPayload,
} from './sealed';
export * from './checksums';
export * from './policy';
export { applyAndSeal, type LowConfidenceHandler } from './apply_and_seal';
export {
  collect,
  collectAsync,
  chunkBounds,
  isAggressiveText,
  keepsInPlainMode,
  fullPipelineLimit,
  type CollectOptions,
  type CollectConfig,
} from './collect';
export { Scrubber, scrub, type ScrubberOptions, type ScrubOptions } from './scrubber';
export { runPatterns, patternWindows } from './patterns';
export { defaultPatterns } from './pattern_table';
export type { PatternRule } from './pattern_rule';
export { routeLanguage, detectorRoute, candidateLanguages, stopWords, type LanguageRoute } from './language';
export { nameTest, titleNameTest, labelNameTest, surnameFirstTest } from './name_words';
export { sortCodeAt } from './sort_code';
export { labelCues } from './passes/label_cues';
export { type NameDetector, type DetectorSpan, detectSafely, contextualFindings } from './name_finder';
export {
  type CustomTerm,
  normalizeCustomTerms,
  findProtectedTerms,
  foldForMatch,
  registerCustomTerms,
} from './protected_terms';
export {
  HeuristicNameDetector,
  ContextualDetector,
  heuristicNameDetector,
  webChatContextualDetector,
  webNameFinderReady,
  webNameModelSteps,
  prepareWebNameFinder,
  prepareWebNameFinderEarly,
  releaseWebNameFinder,
  mayUseModel,
} from './name_finders';
export { warmPageMaskingEngine } from './engine_warmup';
export * from './review';
export { maskKnownOriginals, type MaskOptions } from './mask_originals';
export {
  buildReceipt,
  parseEgress,
  emitReceipt,
  isValidReceipt,
  syncTrafficOf,
  type ReceiptMode,
  type ReceiptOutcome,
  type EgressReport,
  type PrivacyReceipt,
  type ReceiptInput,
  type ReceiptEnvelope,
  type SyncTraffic,
} from './receipts';
export { type TypeCounts, type TallyCounter } from './report_shape';
export { isValidTally, newTally, type MonthTally, type PrivacyLedger } from './tallies';
export { createChatTallies, type ChatTallies } from './chat_tallies';
export {
  PrivacyReportStore,
  createPagePrivacyReport,
  privacyReportLayer,
  type ReportLayer,
  type ReportClock,
  type SealFacade,
  type StringStorage,
} from './privacy_report_store';
export { ProtectedTermsStore, type TermsStorage } from './terms_store';
export { createDetectionSetting, type DetectionSetting } from './detection_pref';
export {
  chatReportLines,
  monthReportTiles,
  searchReportLines,
  reportMonths,
  dateOfDay,
  reportTypeKey,
  typeList,
  type ChatReport,
  type MonthReport,
  type ReportLine,
  type ReportTile,
  type ReportMode,
  type TypeCount,
} from './report_view';
