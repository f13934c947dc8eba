// The chat engine's documents port: the review of a long file wired to the service, the job
// store, the chat store and the native notification.
import type { ChatThread, SaveChatResult } from '../chat/chat_store';
import { createDirectGate, createKloakGate } from '../chat/gates';
import { isLiveGrant, mintDirectGrant } from '../chat/grants';
import type { ReactNode } from 'react';
import type { ComposerPanelInput, DocumentsPort } from '../chat/ports';
import type { ConversationMode } from '../chat/record';
import { translate } from '../i18n/index';
import {
  defaultViewSettings,
  parseStoredMapping,
  PlaceholderVault,
  Scrubber,
  type PrivacyReportStore,
} from '../kloak/index';
import { nativeApp } from '../shell/bridge';
import { apiBase } from '../shell/config';
import { installHeaders } from '../shell/install_id';
import type { DeepJobStore } from './deep_job_store';
import { buildJobUpload, createDeepReviewController, type ControllerDeps } from './deep_review_controller';
import { runDeepReview } from './deep_review_flow';
import { DeepReviewRunner } from './deep_review_runner';
import type { DeepReviewJob } from './deep_job';
import { DeepReviewView } from './DeepReviewView';
import { documentJobCalls } from './document_jobs';

export interface DocumentsPortDeps {
  freshScrubber: () => Scrubber;
  jobs: DeepJobStore;
  saveChat: (thread: ChatThread) => Promise<SaveChatResult>;
  privacyReport: Pick<PrivacyReportStore, 'deepReview'>;
  onEraseEverything: (forget: () => void) => unknown;
}

// The documents as the chat reaches them: what the session and screen ask (`DocumentsPort`), and
// the review's dialogs, status line and ready card that its contribution draws above the composer.
export type PageDocuments = DocumentsPort & { reviewView(input: ComposerPanelInput): ReactNode };

export function createDocumentsPort(options: DocumentsPortDeps): PageDocuments {
  const { jobs } = options;
  const vaults = new Map<string, PlaceholderVault>();
  const grants = new Map<string, unknown>();
  options.onEraseEverything(() => {
    vaults.clear();
    grants.clear();
  });
  const vaultOf = (id: string) => {
    let vault = vaults.get(id);
    if (!vault) vaults.set(id, (vault = new PlaceholderVault(id)));
    return vault;
  };
  const grantOf = (id: string) => {
    let grant = grants.get(id);
    if (!isLiveGrant(grant, id)) grants.set(id, (grant = mintDirectGrant(id)));
    return grant;
  };
  const scrubberFor = (mode: ConversationMode) =>
    mode === 'protected' ? options.freshScrubber() : new Scrubber({ automaticDetection: false });
  const seal: ControllerDeps['seal'] = async (text, mode, conversationId) => {
    const vault = vaultOf(conversationId);
    const sealed = await scrubberFor(mode).scrubWithDetector(text, vault, defaultViewSettings, undefined);
    return { sealed, vault };
  };
  const fetchImpl = (url: RequestInfo | URL, init?: RequestInit) => globalThis.fetch(url, init);
  const calls = documentJobCalls({ fetch: fetchImpl as typeof fetch, base: apiBase, install: installHeaders });

  const runnerFor = (
    job: DeepReviewJob,
    vault: PlaceholderVault,
    signal: AbortSignal,
    hooks: Partial<ConstructorParameters<typeof DeepReviewRunner>[0]> = {},
    grant?: unknown,
  ) => {
    const mode = job.conversationMode ?? 'protected';
    return new DeepReviewRunner({
      kloakGate: createKloakGate(apiBase(), fetchImpl, () => ({})),
      directGate: mode === 'open_research' ? createDirectGate(apiBase(), fetchImpl, () => ({})) : undefined,
      grant: mode === 'open_research' ? (grant ?? grantOf(job.conversationId)) : undefined,
      scrubber: scrubberFor(mode),
      vault,
      settings: defaultViewSettings,
      jobId: job.serverAuthorization?.jobId,
      jobToken: job.serverAuthorization?.jobToken,
      signal,
      ...hooks,
    });
  };

  const controller = createDeepReviewController({
    seal,
    grant: grantOf,
    saveJob: jobs.saveActiveDeepDocumentJob,
    loadJob: jobs.loadActiveDeepDocumentJob,
    deleteJob: jobs.deleteActiveDeepDocumentJob,
    loadFollowUp: jobs.loadDeepReviewFollowUp,
    cancelJob: (id, token) => calls.cancelDocumentJob(id, token),
    answer: (job, question, history, vault, signal, grant) => {
      // The chat's own store learns the review's placeholders, so the answer reads back in it;
      // a placeholder the chat already uses for something else is left as the chat has it.
      const kept = job.localDisplayContext?.mappings;
      for (const entry of Array.isArray(kept) ? kept : []) {
        const mapping = parseStoredMapping(entry);
        if (mapping && !vault.getByPlaceholder(mapping.placeholder)) vault.put(mapping);
      }
      return runnerFor(job, vault, signal, {}, grant).answerFollowUp(job.plan, job.documentMap!, question, history);
    },
    saveFollowUp: jobs.saveDeepReviewFollowUp,
    saveChat: options.saveChat,
    settings: () => defaultViewSettings,
    notify: (title, body) => nativeApp.notify(title, body),
    requestNotifyPermission: () => nativeApp.notifyPermission(),
    texts: {
      readyTitle: () => translate('deepReview.card.title'),
      readyBody: () => translate('notify.reviewReady.done'),
    },
    run: (job, signal, hooks) => {
      const mode = job.conversationMode ?? 'protected';
      return runDeepReview(
        job,
        signal,
        { calls, save: jobs.saveActiveDeepDocumentJob },
        {
          chatMode: mode,
          onStatus: hooks.onStatus,
          buildUpload: (j) => buildJobUpload(j, seal, grantOf),
          countUpload: () => options.privacyReport.deepReview(job.conversationId),
          runner: (j, runHooks) => runnerFor(j, vaultOf(j.conversationId), signal, runHooks),
        },
      );
    },
  });

  // A review that was running when the page went away picks up where it was.
  void controller.resumeStored(jobs.loadActiveDeepDocumentJob, jobs.deleteActiveDeepDocumentJob);

  return {
    isDeepReviewFollowUp: (text, conversationId, mode, history) =>
      controller.isFollowUp(text, conversationId, mode, history),
    answerFollowUp: (input) => controller.answerFollowUp(input),
    fileRefused: (input) => controller.fileRefused(input),
    reviewRunning: () => controller.view().running,
    reviewView: ({ conversationId, mode, busy, openChat, refreshList }) => (
      <DeepReviewView
        controller={controller}
        conversationId={conversationId}
        mode={mode}
        busy={busy}
        openChat={openChat}
        onSaved={refreshList}
      />
    ),
  };
}
