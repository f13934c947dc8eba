// The review of a long file from the main chat screen: the offer and size dialogs after a send
// that asked for a review in full, the job made from the file, its run in the background, the
// report saved as a chat of kind "deep_review", the ready card and the notification.
import type { SaveChatResult, ChatThread } from '../chat/chat_store';
import { ChatCapacityError, ChatPlanError } from '../chat/errors';
import type { ChatFailure } from '../chat/failure_texts';
import type { WireMessage } from '../chat/chat_types';
import type { ConversationMode } from '../chat/record';
import type { FileRefusalCode, FollowUpQuestion } from '../chat/ports';
import type { PlaceholderVault, SealedPayload, ViewSettings } from '../kloak/index';
import { randomUuid } from '../store/random_id';
import { fitJobTexts, reviewChatId, reviewChatTitle, type DeepReviewJob } from './deep_job';
import {
  DEEP_REVIEW_MAX_CHARS,
  DEFAULT_OBJECTIVE,
  DeepReviewFlowError,
  exceedsDeepReviewLength,
  sealJobPayload,
  type FlowFailure,
  type StatusLine,
} from './deep_review_flow';
import { isDocumentFollowUp } from './review_records';
import { planDocumentReview } from './review_plan';

export type FileRefusalInput = {
  reason: FileRefusalCode;
  draft: string;
  file: { name: string; text: string; extracted?: { chars: number; pages: number } };
  mode: ConversationMode;
  conversationId: string;
  resend?: () => Promise<boolean>;
};

export type ReviewDialog =
  | { kind: 'scanned'; pages: number }
  | { kind: 'too-large'; pages: number; k: number }
  | { kind: 'offer'; pages: number; chars: number; input: FileRefusalInput };

/**
 * Why the review says something beside its status line: a cancel that failed, a saved review
 * of another chat, a stop of the run's own (its failure code), or a refusal of the service.
 */
export type ReviewNotice = 'cancel-failed' | 'no-match' | FlowFailure | ChatFailure;

// The notice of a failed run; a failure that may pass with the connection has none.
function failureNotice(error: unknown): ReviewNotice | null {
  if (error instanceof DeepReviewFlowError) return error.code;
  if (error instanceof ChatPlanError || error instanceof ChatCapacityError)
    return { code: error.code, serviceMessage: error.serviceMessage };
  return null;
}

export type ReviewProgressView = { stage: string; completed: number; total: number; updatedAt?: string };

export type ReviewView = {
  dialog: ReviewDialog | null;
  status: StatusLine | 'ready' | 'failed' | 'not-saved' | 'other-mode' | 'finished-first' | 'stopped' | null;
  running: boolean;
  progress: ReviewProgressView | null;
  panel: 'status' | 'confirm-cancel' | 'result' | null;
  save: 'saving' | 'saved' | 'failed' | null;
  /** The finished report shown in the result panel. */
  answer: string | null;
  notice: ReviewNotice | null;
  /** The saved review chat whose card shows in the thread. */
  card: { chatId: string; conversationId: string; mode: ConversationMode } | null;
};

export type ControllerDeps = {
  /** Masks a text in the conversation's store (Kloak Chat) or seals it as written (Direct Chat). */
  seal(
    text: string,
    mode: ConversationMode,
    conversationId: string,
  ): Promise<{ sealed: SealedPayload; vault: PlaceholderVault }>;
  grant(conversationId: string): unknown;
  run(
    job: DeepReviewJob,
    signal: AbortSignal,
    hooks: { onStatus(line: StatusLine, progress?: ReviewProgressView): void },
  ): Promise<{ answer: string; job: DeepReviewJob }>;
  saveJob(job: DeepReviewJob): Promise<boolean>;
  loadJob(): Promise<DeepReviewJob | null>;
  deleteJob(): Promise<void>;
  loadFollowUp(chatId: string): Promise<DeepReviewJob | null>;
  /** The service's answer to a cancel; `status` "completed" means the job finished first. */
  cancelJob(jobId: string, jobToken: string): Promise<{ status?: string }>;
  /** A question about a reviewed file answered from its map, masked with the chat's store. */
  answer(
    job: DeepReviewJob,
    question: string,
    history: readonly WireMessage[],
    vault: PlaceholderVault,
    signal: AbortSignal,
    grant?: unknown,
  ): Promise<string>;
  saveFollowUp(chatId: string, job: DeepReviewJob): Promise<boolean>;
  saveChat(thread: ChatThread): Promise<SaveChatResult>;
  settings(): ViewSettings;
  notify(title: string, body: string): Promise<unknown>;
  requestNotifyPermission(): Promise<unknown>;
  texts: { readyTitle(): string; readyBody(): string };
  now?: () => Date;
};

const sizeOf = (file: FileRefusalInput['file']) => ({
  chars: file.extracted?.chars ?? file.text.length,
  pages: file.extracted?.pages ?? file.text.split('\f').length,
});

export function createDeepReviewController(deps: ControllerDeps) {
  let view: ReviewView = {
    dialog: null,
    status: null,
    running: false,
    progress: null,
    panel: null,
    save: null,
    answer: null,
    notice: null,
    card: null,
  };
  // The job the screen works with: the running or last one, and the follow-up forms of saved
  // review chats opened since the page loaded.
  let current: DeepReviewJob | null = null;
  const followUps = new Map<string, DeepReviewJob>();
  let savedChat: string | null = null;
  const listeners = new Set<() => void>();
  let abort: AbortController | null = null;
  const set = (patch: Partial<ReviewView>) => {
    view = { ...view, ...patch };
    for (const l of listeners) l();
  };
  const now = deps.now ?? (() => new Date());

  async function makeJob(input: FileRefusalInput): Promise<DeepReviewJob> {
    const size = sizeOf(input.file);
    const objectiveText = input.draft.trim() || DEFAULT_OBJECTIVE;
    const document = await deps.seal(input.file.text, input.mode, input.conversationId);
    const objective = await deps.seal(objectiveText, input.mode, input.conversationId);
    const kloak = input.mode === 'protected';
    const fitted = fitJobTexts({
      objective: kloak ? objective.sealed.scrubbed : objectiveText,
      sourceName: input.file.name,
    });
    const at = now().toISOString();
    return {
      version: 1,
      conversationMode: input.mode,
      conversationId: input.conversationId,
      objective: fitted.objective,
      createdAt: at,
      updatedAt: at,
      plan: planDocumentReview({ sourceId: 'document-a', text: input.file.text }),
      payloadText: kloak ? document.sealed.scrubbed : input.file.text,
      sourceName: fitted.sourceName,
      extractedChars: size.chars,
      extractedPages: size.pages,
      ...(kloak ? { localDisplayContext: { mappings: document.vault.all() } } : {}),
    };
  }

  async function saveAsChat(job: DeepReviewJob, answer: string): Promise<string | null> {
    const chatId = (job.serverAuthorization && reviewChatId(job.serverAuthorization.jobId)) || randomUuid();
    const mode = job.conversationMode ?? 'protected';
    const { vault } = await deps.seal('', mode, job.conversationId);
    const thread: ChatThread = {
      id: chatId,
      title: reviewChatTitle(job.sourceName),
      createdAt: job.createdAt,
      vault,
      settings: deps.settings(),
      state: {
        wireHistory: [
          { role: 'user', content: job.objective },
          { role: 'assistant', content: answer },
        ],
        displayHistory: [
          { role: 'user', content: job.objective },
          { role: 'assistant', content: answer },
        ],
      },
      conversationMode: mode,
      kind: 'deep_review',
      unread: true,
    };
    const saved = await deps.saveChat(thread);
    if ('error' in saved) return null;
    await deps.saveFollowUp(chatId, job);
    savedChat = chatId;
    followUps.set(chatId, job);
    return chatId;
  }

  const modeOf = (job: DeepReviewJob) => job.conversationMode ?? 'protected';
  const cardOf = (job: DeepReviewJob, chatId: string) => ({
    chatId,
    conversationId: job.conversationId,
    mode: modeOf(job),
  });

  /** Saves a finished job as its chat and shows it as ready; the save state shows meanwhile. */
  async function showReady(job: DeepReviewJob, answer: string, status?: ReviewView['status']): Promise<void> {
    set({ save: 'saving', answer });
    const chatId = await saveAsChat(job, answer).catch(() => null);
    set({
      running: false,
      progress: null,
      save: chatId ? 'saved' : 'failed',
      status: status ?? (chatId ? 'ready' : 'not-saved'),
      card: chatId ? cardOf(job, chatId) : view.card,
    });
  }

  /** The reviewed job a question in this conversation can be answered from. */
  function followUpJob(conversationId: string, mode: ConversationMode): DeepReviewJob | null {
    const candidates = [current, followUps.get(conversationId)];
    for (const job of candidates) {
      if (!job?.documentMap || modeOf(job) !== mode) continue;
      const chatId = job.serverAuthorization && reviewChatId(job.serverAuthorization.jobId);
      if (job.conversationId === conversationId || chatId === conversationId) return job;
    }
    return null;
  }

  /** `keepStatus`: the line already shown stays (a job that finished before its cancel). */
  async function start(job: DeepReviewJob, keepStatus = false): Promise<void> {
    abort?.abort();
    const controller = new AbortController();
    abort = controller;
    current = job;
    savedChat = null;
    set({ running: true, notice: null, save: null, answer: null, ...(keepStatus ? {} : { status: 'preparing' }) });
    try {
      const result = await deps.run(job, controller.signal, {
        onStatus: (line, progress) => {
          if (controller.signal.aborted) return;
          set({ ...(keepStatus ? {} : { status: line }), ...(progress ? { progress } : {}) });
        },
      });
      if (controller.signal.aborted) return;
      current = result.answer ? { ...result.job, answer: result.answer } : result.job;
      if (result.answer) {
        await showReady(result.job, result.answer, keepStatus ? view.status : undefined);
        set({ panel: 'result' });
      } else set({ running: false, status: 'not-saved' });
      // The notification never carries any of the document.
      await deps.notify(deps.texts.readyTitle(), deps.texts.readyBody()).catch(() => undefined);
    } catch (error) {
      if (controller.signal.aborted) return;
      const otherMode = error instanceof DeepReviewFlowError && error.code === 'otherMode';
      set({
        running: false,
        progress: null,
        status: otherMode ? 'other-mode' : 'failed',
        notice: otherMode ? null : failureNotice(error),
      });
    } finally {
      if (abort === controller) abort = null;
    }
  }

  return {
    view: () => view,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** A send refused for its file opens the dialog that answers it. */
    fileRefused(input: FileRefusalInput) {
      const size = sizeOf(input.file);
      if (input.reason === 'scanned') {
        set({ dialog: { kind: 'scanned', pages: size.pages } });
        return;
      }
      if (input.reason === 'too-large' || exceedsDeepReviewLength(size.pages, size.chars))
        set({ dialog: { kind: 'too-large', pages: size.pages, k: Math.round(size.chars / 1000) } });
      else set({ dialog: { kind: 'offer', pages: size.pages, chars: size.chars, input } });
    },
    closeDialog() {
      set({ dialog: null });
    },
    /** "Read the whole file": the job is made, saved and started. */
    async confirmOffer(askNotify: boolean): Promise<void> {
      const dialog = view.dialog;
      if (dialog?.kind !== 'offer') return;
      set({ dialog: null });
      if (dialog.chars > DEEP_REVIEW_MAX_CHARS) {
        set({ dialog: { kind: 'too-large', pages: dialog.pages, k: Math.round(dialog.chars / 1000) } });
        return;
      }
      if (askNotify) void deps.requestNotifyPermission().catch(() => undefined);
      // The ask enters the thread as a turn of its own; a send refused there makes no job.
      if (dialog.input.resend && !(await dialog.input.resend().catch(() => false))) return;
      let job: DeepReviewJob;
      try {
        job = await makeJob(dialog.input);
      } catch {
        set({ status: 'failed' });
        return;
      }
      await start(job);
    },
    start,
    /**
     * A job found at start-up: an older protocol is only run on the page that made it, so it is
     * deleted; a finished one is saved as its chat; an unfinished one polls again (no new upload).
     */
    async resumeStored(load: () => Promise<DeepReviewJob | null>, remove: () => Promise<void>): Promise<void> {
      const job = await load().catch(() => null);
      if (!job) return;
      if (job.serverAuthorization?.protocolVersion !== 2) {
        await remove();
        return;
      }
      current = job;
      if (job.answer && job.documentMap) {
        await showReady(job, job.answer);
        return;
      }
      set({ status: 'reconnecting' });
      await start(job);
    },
    /** A saved review chat opened: its follow-up form is read so questions can be answered. */
    async focus(conversationId: string): Promise<void> {
      if (!conversationId || followUps.has(conversationId)) return;
      const job = await deps.loadFollowUp(conversationId).catch(() => null);
      if (job) followUps.set(conversationId, job);
    },
    isFollowUp(text: string, conversationId: string, mode: ConversationMode, history: readonly WireMessage[]) {
      const job = followUpJob(conversationId, mode);
      return Boolean(job && isDocumentFollowUp(job.plan.chunks, text, history));
    },
    async answerFollowUp(input: FollowUpQuestion): Promise<string> {
      const job = followUpJob(input.conversationId, input.mode);
      if (!job) throw new Error('No review to answer from.');
      return deps.answer(job, input.question, input.wireHistory, input.vault, input.signal, input.grant);
    },
    openPanel(panel: 'status' | 'confirm-cancel' | 'result' | null) {
      set({ panel, notice: null });
    },
    /** "Check status": a finished job is shown (and saved when needed); an unfinished one runs again. */
    async checkStatus(conversationId: string, mode: ConversationMode): Promise<void> {
      const job = current ?? (await deps.loadJob().catch(() => null));
      if (!job) return;
      const protocol2 = job.serverAuthorization?.protocolVersion === 2;
      if (!protocol2 && (job.conversationId !== conversationId || modeOf(job) !== mode)) {
        set({ notice: 'no-match' });
        return;
      }
      if (job.answer && job.documentMap) {
        current = job;
        if (savedChat) set({ status: 'ready', answer: job.answer, panel: 'result' });
        else {
          await showReady(job, job.answer);
          set({ panel: 'result' });
        }
        return;
      }
      set({ panel: null });
      await start(job);
    },
    /**
     * "Cancel review": the service is asked first, so a failed ask keeps the review going. A job
     * that finished meanwhile is collected instead; otherwise the stored job goes.
     */
    async cancel(): Promise<void> {
      const job = (await deps.loadJob().catch(() => null)) ?? current;
      const auth = job?.serverAuthorization;
      if (job && auth) {
        let reply: { status?: string };
        try {
          reply = await deps.cancelJob(auth.jobId, auth.jobToken);
        } catch {
          set({ notice: 'cancel-failed', panel: 'status' });
          return;
        }
        if (reply.status === 'completed') {
          abort?.abort();
          abort = null;
          set({ status: 'finished-first', panel: null });
          await start(job, true);
          return;
        }
      }
      abort?.abort();
      abort = null;
      current = null;
      await deps.deleteJob().catch(() => undefined);
      set({ running: false, progress: null, panel: null, notice: null, status: 'stopped' });
    },
    /** The result panel's retry of a save that failed. */
    async retrySave(): Promise<void> {
      const answer = current?.answer ?? view.answer;
      if (!current || !answer) return;
      await showReady(current, answer);
    },
    dismissCard() {
      set({ card: null });
    },
  };
}

export type DeepReviewController = ReturnType<typeof createDeepReviewController>;

/** The sealed upload of a job that still holds its payload text. */
export async function buildJobUpload(job: DeepReviewJob, seal: ControllerDeps['seal'], grant: ControllerDeps['grant']) {
  const mode = job.conversationMode ?? 'protected';
  const document = await seal(job.payloadText ?? '', mode, job.conversationId);
  const objective = await seal(job.objective, mode, job.conversationId);
  const payload = sealJobPayload({
    document: document.sealed,
    objective: objective.sealed,
    conversationMode: mode,
    conversationId: job.conversationId,
    grant: grant(job.conversationId),
    policyVersion: 'web-protocol-v2',
    clientVersion: 'web',
    extractedChars: job.extractedChars,
  });
  return { payload, job };
}
