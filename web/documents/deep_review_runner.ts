// The client-run review: one masked chat request per chunk ("document_map"), the findings
// combined ("document_consolidate", with a local merge when that fails) and the report written
// ("document_synthesis"). Every request goes through the chat gates and is masked again just
// before it leaves; the same engine answers follow-up questions and compares reviews.
import type { DirectGate, KloakGate } from '../chat/gates';
import { cleanReplyText } from '../chat/reply_text';
import { maskAllOriginals } from '../chat/thread';
import type { NameDetector, PlaceholderVault, Scrubber, ViewSettings } from '../kloak/index';
import { rawTextOf } from '../kloak/index';
import type { Checkpoint, DocumentMap } from './deep_job';
import type { ReviewPlan } from './review_plan';
import {
  chunkPrompt,
  comparePrompt,
  consolidationPrompt,
  followUpEvidence,
  followUpPrompt,
  mergeLocally,
  packBatches,
  parseStructured,
  stripFences,
  synthesisPrompt,
  type AnalysisRecord,
  type DocumentTask,
} from './review_records';

export type ReviewStage = 'mapping' | 'consolidating' | 'comparing' | 'synthesizing';

export class DeepDocumentError extends Error {
  constructor(
    readonly stage: ReviewStage,
    readonly completed: number,
    message = 'Deep document review could not be completed.',
  ) {
    super(message);
    this.name = 'DeepDocumentError';
  }
}

export const CANCELLED = 'Deep document review was cancelled.';
const STRICTER = 'Return one valid JSON object only. Do not use markdown. Keep each array short.';
const SOURCE_ID = /^document-[a-z0-9-]{1,40}$/;

export type StageMetric = { task: string; attempt: number; outputChars: number; hasObject: boolean; parseOk: boolean };
export type ReviewProgress = { stage: ReviewStage; completed: number; total: number; sourceId?: string };

export type RunnerOptions = {
  kloakGate: Pick<KloakGate, 'sendChat'>;
  directGate?: Pick<DirectGate, 'send'>;
  grant?: unknown;
  scrubber: Scrubber;
  vault: PlaceholderVault;
  settings: ViewSettings;
  detector?: NameDetector;
  persona?: string;
  signal?: AbortSignal;
  jobId?: string;
  jobToken?: string;
  batchBudget?: number;
  onProgress?: (progress: ReviewProgress) => void;
  onStageMetric?: (metric: StageMetric) => void;
  onCheckpoint?: (checkpoint: Checkpoint) => void | Promise<void>;
};

const stageOf = (task: DocumentTask): ReviewStage =>
  task === 'document_synthesis' || task === 'document_followup'
    ? 'synthesizing'
    : task === 'document_compare'
      ? 'comparing'
      : task === 'document_map'
        ? 'mapping'
        : 'consolidating';

function checkSource(sourceId: string): void {
  if (!SOURCE_ID.test(sourceId)) throw new Error('Deep document source IDs must be opaque labels such as document-a.');
}

export class DeepReviewRunner {
  private readonly budget: number;

  constructor(private readonly options: RunnerOptions) {
    this.budget = Math.max(1_000, options.batchBudget ?? 7_000);
  }

  private get direct(): boolean {
    return Boolean(this.options.directGate);
  }

  private abortIfCancelled(): void {
    if (this.options.signal?.aborted) throw new DOMException(CANCELLED, 'AbortError');
  }

  private async mask(text: string) {
    const o = this.options;
    return o.scrubber.scrubWithDetector(text, o.vault, o.settings, o.detector);
  }

  async runText(task: DocumentTask, prompt: string): Promise<string> {
    this.abortIfCancelled();
    const o = this.options;
    const sealed = await this.mask(prompt);
    const withJob = task !== 'document_followup';
    const common = {
      result: sealed,
      wireHistory: [{ role: 'user' as const, content: this.direct ? rawTextOf(sealed) : sealed.scrubbed }],
      model: 'private-chat',
      documentTask: task,
      vault: o.vault,
      persona: o.persona,
      signal: o.signal,
      ...(withJob && o.jobId ? { jobId: o.jobId } : {}),
      ...(withJob && o.jobToken ? { jobToken: o.jobToken } : {}),
    };
    const stream = o.directGate
      ? o.directGate.send({ ...common, conversationId: o.vault.conversationId, grant: o.grant })
      : o.kloakGate.sendChat(common);
    let text = '';
    for await (const piece of stream) text += piece;
    let cleaned = stripFences(cleanReplyText(text));
    if (!this.direct) cleaned = maskAllOriginals(cleaned, o.vault.all());
    if (!cleaned) throw new DeepDocumentError(stageOf(task), 0);
    return cleaned;
  }

  async runJson(task: DocumentTask, prompt: string, attempts = 3): Promise<AnalysisRecord> {
    for (let attempt = 1; attempt <= attempts; attempt += 1) {
      const text = await this.runText(task, attempt === 1 ? prompt : `${prompt}\n\n${STRICTER}`);
      const parsed = parseStructured(task, text);
      this.options.onStageMetric?.({
        task,
        attempt,
        outputChars: text.length,
        hasObject: text.includes('{'),
        parseOk: parsed !== null,
      });
      if (parsed) return parsed;
    }
    throw new DeepDocumentError(
      task === 'document_compare' ? 'comparing' : task === 'document_map' ? 'mapping' : 'consolidating',
      0,
      'Orvane could not produce a valid structured document result.',
    );
  }

  private async consolidateGroup(sourceId: string, group: Record<string, unknown>[]) {
    try {
      return await this.runJson('document_consolidate', consolidationPrompt(sourceId, group), 1);
    } catch (error) {
      if (error instanceof DeepDocumentError) return mergeLocally(group);
      throw error;
    }
  }

  private async reduce(
    records: Record<string, unknown>[],
    stage: 'consolidating' | 'comparing',
    combine: (group: Record<string, unknown>[]) => Promise<Record<string, unknown>>,
  ): Promise<Record<string, unknown>> {
    let current = records;
    let done = 0;
    while (current.length > 1) {
      let batches = packBatches(current, this.budget);
      // Each alone over the budget: combine neighbours two by two instead.
      if (batches.every((b) => b.length === 1))
        batches = Array.from({ length: Math.ceil(current.length / 2) }, (_, i) => current.slice(2 * i, 2 * i + 2));
      const next: Record<string, unknown>[] = [];
      for (const batch of batches) {
        this.options.onProgress?.({ stage, completed: done, total: done + batches.length });
        next.push(batch.length === 1 ? batch[0] : await combine(batch));
        done += 1;
      }
      current = next;
    }
    return current[0] ?? {};
  }

  async review(plan: ReviewPlan, objective: string, checkpoint?: Checkpoint) {
    checkSource(plan.sourceId);
    const total = plan.chunks.length;
    if (total === 0) throw new DeepDocumentError('mapping', 0, 'No readable document text was available.');
    if (
      checkpoint &&
      (checkpoint.version !== 1 ||
        checkpoint.sourceId !== plan.sourceId ||
        checkpoint.chunkCount !== total ||
        checkpoint.chunkAnalyses.length > total)
    )
      throw new Error('Deep document checkpoint does not match this document plan.');
    const analyses: Record<string, unknown>[] = [...(checkpoint?.chunkAnalyses ?? [])];
    const save = (consolidated?: Record<string, unknown>) =>
      this.options.onCheckpoint?.({
        version: 1,
        sourceId: plan.sourceId,
        chunkCount: total,
        chunkAnalyses: [...analyses],
        ...(consolidated ? { consolidated } : {}),
      });
    for (let index = analyses.length; index < total; index += 1) {
      const chunk = plan.chunks[index];
      this.options.onProgress?.({ stage: 'mapping', completed: index, total, sourceId: plan.sourceId });
      let analysis: Record<string, unknown>;
      try {
        analysis = await this.runJson('document_map', chunkPrompt(objective, chunk));
      } catch (error) {
        if (error instanceof DeepDocumentError) throw new DeepDocumentError('mapping', index, error.message);
        throw error;
      }
      analyses.push(chunk.role === 'body' ? analysis : { ...analysis, region: chunk.role });
      await save();
    }
    let consolidated = checkpoint?.consolidated;
    if (!consolidated) {
      consolidated =
        analyses.length === 1
          ? mergeLocally(analyses)
          : await this.reduce(analyses, 'consolidating', (g) => this.consolidateGroup(plan.sourceId, g));
      await save(consolidated);
    }
    const sections = [];
    for (const s of plan.sections) {
      const masked = await this.mask(s.title);
      sections.push({
        id: s.id,
        title: this.direct ? rawTextOf(masked) : masked.scrubbed,
        startPage: s.startPage,
        endPage: s.endPage,
      });
    }
    this.options.onProgress?.({ stage: 'synthesizing', completed: 0, total: 1 });
    const answer = await this.runText('document_synthesis', synthesisPrompt(objective, consolidated, analyses));
    this.options.onProgress?.({ stage: 'synthesizing', completed: 1, total: 1 });
    const map: DocumentMap = {
      version: 1,
      sourceId: plan.sourceId,
      pageCount: plan.pageCount,
      chunkCount: total,
      sections,
      chunkAnalyses: analyses,
      consolidated,
    };
    return { map, answer };
  }

  async compare(
    maps: readonly DocumentMap[],
    objective = 'Compare these documents and identify material differences.',
  ) {
    if (maps.length < 2) throw new Error('At least two document maps are required.');
    const records = maps.map((m) => ({ ...m.consolidated, source_id: m.sourceId }));
    const comparison = await this.reduce(records, 'comparing', (g) =>
      this.runJson('document_compare', comparePrompt(g)),
    );
    const answer = await this.runText('document_synthesis', synthesisPrompt(objective, comparison, []));
    return { sourceIds: maps.map((m) => m.sourceId), comparison, answer };
  }

  async answerFollowUp(
    plan: ReviewPlan,
    map: DocumentMap,
    question: string,
    history: readonly { role: string; content: string }[],
  ): Promise<string> {
    if (plan.sourceId !== map.sourceId) throw new Error('The document plan and protected map do not match.');
    const chosen = followUpEvidence(plan.chunks, question);
    this.options.onProgress?.({ stage: 'synthesizing', completed: 0, total: 1 });
    const answer = await this.runText('document_followup', followUpPrompt(question, map.consolidated, chosen, history));
    this.options.onProgress?.({ stage: 'synthesizing', completed: 1, total: 1 });
    return answer;
  }
}
