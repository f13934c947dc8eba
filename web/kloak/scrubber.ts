// The masking engine every outgoing Kloak text passes through: collect, apply the
// acceptance policy, then applyAndSeal. Holds only its options; all per-conversation
// state is in the placeholder store passed in.
import { applyAndSeal, type LowConfidenceHandler } from './apply_and_seal';
import { collect, collectAsync, type CollectOptions } from './collect';
import { type DetectorSpan, type NameDetector, detectSafely } from './name_finder';
import type { PatternRule } from './pattern_rule';
import { defaultPatterns } from './pattern_table';
import { type AcceptancePolicy, acceptFinding, isPublicLiterature } from './policy';
import { type CustomTerm, normalizeCustomTerms } from './protected_terms';
import type { SealedPayload } from './sealed';
import type { Finding } from './types';
import type { PlaceholderVault } from './vault';
import type { ViewSettings } from './view_settings';

export interface ScrubberOptions {
  extraPatterns?: readonly PatternRule[];
  onLowConfidence?: LowConfidenceHandler;
  customTerms?: readonly string[] | readonly CustomTerm[];
  automaticDetection?: unknown;
}

export interface ScrubOptions extends CollectOptions {
  acceptProposals?: AcceptancePolicy['acceptProposals'];
  ignoreOriginals?: readonly string[];
  failClosed?: boolean;
}

function normalizeTermsInput(terms: readonly string[] | readonly CustomTerm[] | undefined): CustomTerm[] {
  if (!terms || terms.length === 0) return [];
  if (typeof terms[0] === 'string') return normalizeCustomTerms(terms as readonly string[]);
  const objects = terms as readonly CustomTerm[];
  return normalizeCustomTerms(objects.map((t) => t.term)).map((n) => ({
    term: n.term,
    type: objects.find((o) => normalizeCustomTerms([o.term])[0]?.term === n.term)?.type ?? n.type,
  }));
}

export class Scrubber {
  readonly patterns: readonly PatternRule[];
  readonly onLowConfidence?: LowConfidenceHandler;
  private customTerms: CustomTerm[];
  private automaticDetection: boolean;

  constructor(options: ScrubberOptions = {}) {
    this.patterns = Object.freeze([...defaultPatterns, ...(options.extraPatterns ?? [])]);
    this.onLowConfidence = options.onLowConfidence;
    this.customTerms = normalizeTermsInput(options.customTerms);
    this.automaticDetection = options.automaticDetection !== false;
  }

  setCustomTerms(terms: readonly string[] | readonly CustomTerm[]): void {
    this.customTerms = normalizeTermsInput(terms);
  }

  setAutomaticDetection(on: boolean): void {
    this.automaticDetection = on !== false;
  }

  automaticDetectionEnabled(): boolean {
    return this.automaticDetection;
  }

  collect(
    text: string,
    vault: PlaceholderVault,
    viewSettings: ViewSettings,
    spans: readonly DetectorSpan[] = [],
    options: CollectOptions = {},
  ): Finding[] {
    return collect(text, vault, viewSettings, spans, options, this.config());
  }

  async collectWithDetector(
    text: string,
    vault: PlaceholderVault,
    viewSettings: ViewSettings,
    detector: NameDetector | undefined,
    options: CollectOptions = {},
  ): Promise<Finding[]> {
    return collectAsync(
      text,
      vault,
      viewSettings,
      (piece) => (this.automaticDetection ? detectSafely(detector, piece) : Promise.resolve([])),
      options,
      this.config(),
    );
  }

  private config() {
    return { patterns: this.patterns, customTerms: this.customTerms, automaticDetection: this.automaticDetection };
  }

  // The acceptance policy and applyAndSeal over findings already collected (the review's
  // preview seals the very findings its rows show).
  sealFound(
    text: string,
    found: Finding[],
    vault: PlaceholderVault,
    viewSettings: ViewSettings,
    options: ScrubOptions,
  ) {
    const publicLit = isPublicLiterature(text);
    const policy = { acceptProposals: options.acceptProposals, ignoreOriginals: options.ignoreOriginals, publicLit };
    const accepted = found.filter((f) => acceptFinding(f, policy));
    return applyAndSeal(text, accepted, vault, viewSettings, options.failClosed !== false, this.onLowConfidence);
  }

  scrub(
    text: string,
    vault: PlaceholderVault,
    viewSettings: ViewSettings,
    spans: readonly DetectorSpan[] = [],
    options: ScrubOptions = {},
  ): SealedPayload {
    return this.sealFound(text, this.collect(text, vault, viewSettings, spans, options), vault, viewSettings, options);
  }

  async scrubWithDetector(
    text: string,
    vault: PlaceholderVault,
    viewSettings: ViewSettings,
    detector: NameDetector | undefined,
    options: ScrubOptions = {},
  ): Promise<SealedPayload> {
    const found = await this.collectWithDetector(text, vault, viewSettings, detector, options);
    return this.sealFound(text, found, vault, viewSettings, options);
  }
}

const defaultScrubber = new Scrubber();

export function scrub(
  text: string,
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  spans: readonly DetectorSpan[] = [],
  options: ScrubOptions = {},
): SealedPayload {
  return defaultScrubber.scrub(text, vault, viewSettings, spans, options);
}
