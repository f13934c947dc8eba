// The review before sending as the chat engine's review port: builds the rows for a prompt,
// waits for the dialog, and turns the choices into the next scrub's options and the live
// store's mappings. One review at a time.
import type { ReviewChoices, ReviewPort } from '../chat/ports';
import {
  type AddTermResult,
  type Finding,
  type PlaceholderVault,
  type ReviewChoice,
  type ReviewFinding,
  applyReviewToVault,
  defaultViewSettings,
  previewVault,
  resolveReviewChoices,
  reviewRows,
  Scrubber,
  termAdmission,
  webChatContextualDetector,
} from '../kloak/index';

export interface ReviewRequest {
  rows: readonly ReviewFinding[];
  send(choices: Map<string, ReviewChoice>): void;
  cancel(): void;
  addTerm(phrase: string, persist: boolean): Promise<AddTermResult>;
}

export interface ReviewSessionDeps {
  terms(): string[];
  saveTerms(terms: string[]): Promise<boolean>;
  automaticDetection(): boolean;
}

function previewRows(findings: readonly Finding[], raw: string, vault: PlaceholderVault, scrubber: Scrubber) {
  const preview = previewVault(vault);
  scrubber.scrub(raw, preview, defaultViewSettings, [], { failClosed: false, acceptProposals: 'all' });
  return { rows: reviewRows(findings, preview), previewMappings: preview.all() };
}

export class ReviewSession {
  private listeners = new Set<(request: ReviewRequest | undefined) => void>();
  private open: ReviewRequest | undefined;

  constructor(private readonly deps: ReviewSessionDeps) {}

  subscribe(listener: (request: ReviewRequest | undefined) => void): () => void {
    this.listeners.add(listener);
    listener(this.open);
    return () => this.listeners.delete(listener);
  }

  readonly port: ReviewPort = {
    choose: (input) => this.choose(input.findings, input.raw, input.vault),
  };

  private show(request: ReviewRequest | undefined) {
    this.open = request;
    for (const l of this.listeners) l(request);
  }

  private choose(findings: Finding[], raw: string, vault: PlaceholderVault): Promise<ReviewChoices | null> {
    const automaticEnabled = this.deps.automaticDetection();
    const extraTerms: string[] = [];
    const scrubberFor = () =>
      new Scrubber({ customTerms: [...this.deps.terms(), ...extraTerms], automaticDetection: automaticEnabled });
    let built = previewRows(findings, raw, vault, scrubberFor());
    return new Promise((resolve) => {
      const finish = (value: ReviewChoices | null) => {
        this.show(undefined);
        resolve(value);
      };
      const request = (): ReviewRequest => ({
        rows: built.rows,
        cancel: () => finish(null),
        send: (choices) => {
          const resolved = resolveReviewChoices({ findings: built.rows, choices, automaticEnabled });
          if (resolved.always.length > 0) void this.deps.saveTerms([...this.deps.terms(), ...resolved.always]);
          applyReviewToVault({
            live: vault,
            previewMappings: built.previewMappings,
            findings: built.rows,
            accepted: resolved.accepted,
            automaticEnabled,
          });
          finish({ acceptProposals: [...resolved.accepted], ignoreOriginals: [...resolved.ignored] });
        },
        addTerm: async (phrase, persist) => {
          const admitted = termAdmission(phrase, built.rows, this.deps.terms(), persist);
          if (typeof admitted === 'string') return admitted;
          extraTerms.push(admitted.term);
          const scrubber = scrubberFor();
          const again = await scrubber.collectWithDetector(raw, vault, defaultViewSettings, webChatContextualDetector);
          if (!again.some((f) => f.source === 'custom' && f.original.toLowerCase() === admitted.term.toLowerCase())) {
            extraTerms.pop();
            return 'not_found';
          }
          if (persist) await this.deps.saveTerms([...this.deps.terms(), admitted.term]);
          built = previewRows(again, raw, vault, scrubber);
          this.show(request());
          return 'added';
        },
      });
      this.show(request());
    });
  }
}
