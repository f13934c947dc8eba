// The review before sending as the chat engine's review port: builds the rows for a prompt,
// waits for the dialog (the document review when a file is attached), and turns the choices
// into the next scrub's options and the live store's mappings. One review at a time.
import type { ReviewChoices, ReviewPort } from '../chat/ports';
import {
  type AddTermResult,
  type Finding,
  type NameDetector,
  type PlaceholderVault,
  type ReviewChoice,
  type ReviewFinding,
  type ReviewProposal,
  applyReviewToVault,
  defaultViewSettings,
  previewVault,
  resolveReviewChoices,
  reviewRows,
  Scrubber,
  termAdmission,
  termsWithout,
  webChatContextualDetector,
} from '../kloak/index';

export interface ReviewRequest {
  contentKind: 'message' | 'document';
  // The attached document's name; empty for a message.
  filename: string;
  rows: readonly ReviewFinding[];
  // Further findings under the bulk switch; the send flow brings none.
  extras: readonly ReviewProposal[];
  automaticEnabled: boolean;
  send(choices: Map<string, ReviewChoice>, bulk?: boolean): void;
  cancel(): void;
  addTerm(phrase: string, persist: boolean): Promise<AddTermResult>;
  // Takes back terms saved during this review and builds the rows again.
  removeTerms(terms: readonly string[]): Promise<void>;
  rescan(): Promise<void>;
}

export interface ReviewSessionDeps {
  terms(): string[];
  saveTerms(terms: string[]): Promise<boolean>;
  automaticDetection(): boolean;
  // The name finder the send flow collects with; the rows are collected again with it.
  detector?: NameDetector;
}

function previewRows(findings: readonly Finding[], raw: string, vault: PlaceholderVault, scrubber: Scrubber) {
  const preview = previewVault(vault);
  scrubber.sealFound(raw, [...findings], preview, defaultViewSettings, { failClosed: false, acceptProposals: 'all' });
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
    choose: (input) => this.choose(input.findings, input.raw, input.vault, input.attached),
  };

  private show(request: ReviewRequest | undefined) {
    this.open = request;
    for (const l of this.listeners) l(request);
  }

  private choose(
    findings: Finding[],
    raw: string,
    vault: PlaceholderVault,
    attached: { name: string } | undefined,
  ): Promise<ReviewChoices | null> {
    const automaticEnabled = this.deps.automaticDetection();
    const extras: ReviewProposal[] = [];
    // Phrases kept for this review only; saved ones are in the deps' terms.
    const extraTerms: string[] = [];
    const scrubberFor = () =>
      new Scrubber({ customTerms: [...this.deps.terms(), ...extraTerms], automaticDetection: automaticEnabled });
    const collectAgain = (scrubber: Scrubber) =>
      scrubber.collectWithDetector(raw, vault, defaultViewSettings, this.deps.detector ?? webChatContextualDetector);
    let built = previewRows(findings, raw, vault, scrubberFor());
    return new Promise((resolve) => {
      let closed = false;
      const finish = (value: ReviewChoices | null) => {
        closed = true;
        this.show(undefined);
        resolve(value);
      };
      const rebuild = async () => {
        const scrubber = scrubberFor();
        const again = await collectAgain(scrubber);
        if (closed) return;
        built = previewRows(again, raw, vault, scrubber);
        this.show(request());
      };
      const request = (): ReviewRequest => ({
        contentKind: attached ? 'document' : 'message',
        filename: attached?.name ?? '',
        rows: built.rows,
        extras,
        automaticEnabled,
        cancel: () => finish(null),
        send: (choices, bulk = automaticEnabled) => {
          const resolved = resolveReviewChoices({ findings: built.rows, choices, automaticEnabled });
          for (const extra of extras) {
            if (bulk) resolved.accepted.add(extra.original);
            else if (extra.type !== 'PERSON_NAME' && extra.type !== 'ORGANIZATION')
              resolved.ignored.add(extra.original);
          }
          if (resolved.always.length > 0) void this.deps.saveTerms([...this.deps.terms(), ...resolved.always]);
          applyReviewToVault({
            live: vault,
            previewMappings: built.previewMappings,
            findings: built.rows,
            accepted: resolved.accepted,
            automaticEnabled,
          });
          finish({
            acceptProposals: [...resolved.accepted],
            ignoreOriginals: [...resolved.ignored],
            addedTerms: [...extraTerms, ...resolved.always],
          });
        },
        addTerm: async (phrase, persist) => {
          const admitted = termAdmission(phrase, built.rows, this.deps.terms(), persist);
          if (typeof admitted === 'string') return admitted;
          extraTerms.push(admitted.term);
          const scrubber = scrubberFor();
          const again = await collectAgain(scrubber);
          if (!again.some((f) => f.source === 'custom' && f.original.toLowerCase() === admitted.term.toLowerCase())) {
            extraTerms.pop();
            return 'not_found';
          }
          if (persist) await this.deps.saveTerms([...this.deps.terms(), admitted.term]);
          if (closed) return 'added';
          built = previewRows(again, raw, vault, scrubber);
          this.show(request());
          return 'added';
        },
        removeTerms: async (terms) => {
          if (terms.length === 0) return;
          const kept = termsWithout(extraTerms, terms);
          extraTerms.splice(0, extraTerms.length, ...kept);
          await this.deps.saveTerms(termsWithout(this.deps.terms(), terms));
          await rebuild();
        },
        rescan: rebuild,
      });
      this.show(request());
    });
  }
}
