// The review of a long file from the main chat screen: the offer and size dialogs after a send
// that asked for a review in full, the job made from the file, its run in the background, the
// report saved as a chat of kind "deep_review", the ready card and the notification.
import type { SaveChatResult, ChatThread } from '../chat/chat_store';
import type { ConversationMode } from '../chat/record';
import type { PlaceholderVault, SealedPayload, ViewSettings } from '../kloak/index';
import { randomUuid } from '../store/random_id';
import { fitJobTexts, reviewChatId, reviewChatTitle, type DeepReviewJob } from './deep_job';
import {
  DEEP_REVIEW_MAX_CHARS,
  DEFAULT_OBJECTIVE,
  exceedsDeepReviewLength,
  sealJobPayload,
  type StatusLine,
} from './deep_review_flow';
import { planDocumentReview } from './review_plan';

export type LongFileInput = {
  reason: 'too-large' | 'deep-review';
  draft: string;
  file: { name: string; text: string; extracted?: { chars: number; pages: number } };
  mode: ConversationMode;
  conversationId: string;
};

export type ReviewDialog =
  | { kind: 'too-large'; pages: number; k: number }
  | { kind: 'offer'; pages: number; chars: number; input: LongFileInput };

export type ReviewView = {
  dialog: ReviewDialog | null;
  status: StatusLine | 'ready' | 'failed' | 'not-saved' | 'other-mode' | null;
  running: boolean;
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
    hooks: { onStatus(line: StatusLine): void },
  ): Promise<{ answer: string; job: DeepReviewJob }>;
  saveJob(job: DeepReviewJob): Promise<boolean>;
  saveFollowUp(chatId: string, job: DeepReviewJob): Promise<boolean>;
  saveChat(thread: ChatThread): Promise<SaveChatResult>;
  settings(): ViewSettings;
  notify(title: string, body: string): Promise<unknown>;
  requestNotifyPermission(): Promise<unknown>;
  texts: { readyTitle(): string; readyBody(): string };
  now?: () => Date;
};

const sizeOf = (file: LongFileInput['file']) => ({
  chars: file.extracted?.chars ?? file.text.length,
  pages: file.extracted?.pages ?? file.text.split('\f').length,
});

export function createDeepReviewController(deps: ControllerDeps) {
  let view: ReviewView = { dialog: null, status: null, running: false, card: null };
  const listeners = new Set<() => void>();
  let abort: AbortController | null = null;
  const set = (patch: Partial<ReviewView>) => {
    view = { ...view, ...patch };
    for (const l of listeners) l();
  };
  const now = deps.now ?? (() => new Date());

  async function makeJob(input: LongFileInput): Promise<DeepReviewJob> {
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
    return chatId;
  }

  async function start(job: DeepReviewJob): Promise<void> {
    abort?.abort();
    const controller = new AbortController();
    abort = controller;
    set({ running: true, status: 'preparing' });
    try {
      const result = await deps.run(job, controller.signal, { onStatus: (line) => set({ status: line }) });
      if (controller.signal.aborted) return;
      const chatId = result.answer ? await saveAsChat(result.job, result.answer).catch(() => null) : null;
      set({
        running: false,
        status: chatId ? 'ready' : 'not-saved',
        card: chatId
          ? { chatId, conversationId: job.conversationId, mode: job.conversationMode ?? 'protected' }
          : view.card,
      });
      // The notification never carries any of the document.
      await deps.notify(deps.texts.readyTitle(), deps.texts.readyBody()).catch(() => undefined);
    } catch (error) {
      if (controller.signal.aborted) return;
      const otherMode = error instanceof Error && error.message === 'This review belongs to a different chat mode.';
      set({ running: false, status: otherMode ? 'other-mode' : 'failed' });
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
    /** A send refused for a long file opens the dialog that answers it. */
    longFileRefused(input: LongFileInput) {
      const size = sizeOf(input.file);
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
      if (job.answer && job.documentMap) {
        const chatId = await saveAsChat(job, job.answer).catch(() => null);
        set({
          status: chatId ? 'ready' : 'not-saved',
          card: chatId
            ? { chatId, conversationId: job.conversationId, mode: job.conversationMode ?? 'protected' }
            : null,
        });
        return;
      }
      set({ status: 'reconnecting' });
      await start(job);
    },
    cancel() {
      abort?.abort();
      abort = null;
      set({ running: false, status: null });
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
