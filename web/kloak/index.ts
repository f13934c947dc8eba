// Public surface of the masking engine. Other areas import from here only.
export * from './types';
export * from './vault';
export * from './placeholders';
export * from './view-settings';
export * from './sealed';
export * from './checksums';
export * from './policy';
export { applyAndSeal, type LowConfidenceHandler } from './apply-and-seal';
