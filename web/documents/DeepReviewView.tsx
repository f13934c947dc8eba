// What the review of a long file draws on the chat screen: the offer, the size dialog, the
// status line and the ready card. It only draws; the controller decides.
import { useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { ReplyBody } from '../chat/ReplyBody';
import type { ConversationMode } from '../chat/record';
import { translate } from '../i18n/index';
import { failureReplyText } from '../chat/failure_texts';
import { ownModel } from '../chat/models';
import { DialogFrame } from '../widgets/DialogFrame';
import { Presence } from '../widgets/Presence';
import type { DeepReviewController, ReviewNotice, ReviewProgressView, ReviewView } from './deep_review_controller';
import { DialogActions } from '../widgets/DialogActions';

const STATUS_KEYS: Record<NonNullable<ReviewView['status']>, string> = {
  preparing: 'deepReview.status.preparing',
  queued: 'deepReview.status.queued',
  analyzing: 'deepReview.status.analyzing',
  combining: 'deepReview.status.combining',
  comparing: 'deepReview.status.comparing',
  writing: 'deepReview.status.writing',
  retrying: 'deepReview.status.retrying',
  reconnecting: 'deepReview.status.reconnecting',
  ready: 'deepReview.readyNotice',
  failed: 'deepReview.status.needsConnection',
  'not-saved': 'deepReview.save.failedNote',
  'other-mode': 'deepReview.directOnly',
  'finished-first': 'deepReview.finishedFirst',
  stopped: 'deepReview.stopped',
};

const STAGE_KEYS: Record<string, string> = {
  mapping: 'deepReview.stage.mapping',
  consolidating: 'deepReview.stage.consolidating',
  comparing: 'deepReview.stage.comparing',
  synthesizing: 'deepReview.stage.synthesizing',
};

const NOTICE_KEYS: Record<Extract<ReviewNotice, string>, string> = {
  'cancel-failed': 'deepReview.cancelFailed',
  'no-match': 'deepReview.noMatch',
  otherMode: 'deepReview.directOnly',
  saveBeforeStart: 'deepReview.error.saveBeforeStart',
  saveReservation: 'deepReview.error.saveReservation',
  saveAfterUpload: 'deepReview.error.saveAfterUpload',
  saveResult: 'deepReview.error.saveResult',
  saveProgress: 'deepReview.error.saveProgress',
  saveMap: 'deepReview.error.saveMap',
  failed: 'deepReview.error.failed',
};

// A refusal of the service reads as the chat's failures do: its own words, else the catalogue's.
const noticeText = (notice: ReviewNotice) =>
  typeof notice === 'string' ? translate(NOTICE_KEYS[notice]) : failureReplyText(notice, ownModel);

// Status lines that lead to the finished report when pressed.
const VIEWABLE = new Set<ReviewView['status']>(['ready', 'finished-first', 'not-saved']);

// The panels' one frame: a click beside the card or Escape dismisses it.
function Modal({
  labelId,
  role = 'dialog',
  className,
  onDismiss,
  children,
}: {
  labelId: string;
  role?: 'dialog' | 'alertdialog';
  className?: string;
  onDismiss: () => void;
  children: ReactNode;
}) {
  return (
    <div className="or-modal" onClick={(e) => e.target === e.currentTarget && onDismiss()}>
      <DialogFrame
        className={className ? `or-card ${className}` : 'or-card'}
        role={role}
        labelledBy={labelId}
        onEscape={onDismiss}
      >
        {children}
      </DialogFrame>
    </div>
  );
}

function Progress({ progress }: { progress: ReviewProgressView }) {
  const stage = STAGE_KEYS[progress.stage];
  const when = progress.updatedAt ? new Date(progress.updatedAt) : null;
  return (
    <div className="deep-review-progress">
      {stage ? <p className="or-body">{translate(stage)}</p> : null}
      {progress.total > 0 ? (
        <>
          <p className="or-note">
            {translate('deepReview.panel.sections', { completed: progress.completed, total: progress.total })}
          </p>
          <progress max={progress.total} value={Math.min(progress.completed, progress.total)} />
        </>
      ) : null}
      {when && !Number.isNaN(when.getTime()) ? (
        <p className="or-note">
          {translate('deepReview.panel.updated', {
            time: when.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' }),
          })}
        </p>
      ) : null}
    </div>
  );
}

function StatusPanel({
  view,
  busy,
  onCheck,
  onCancel,
  onClose,
}: {
  view: ReviewView;
  busy: boolean;
  onCheck: () => void;
  onCancel: () => void;
  onClose: () => void;
}) {
  return (
    <Modal labelId="deep-status-title" className="deep-review-panel" onDismiss={onClose}>
      <h2 id="deep-status-title" className="or-title">
        {translate('deepReview.panel.title')}
      </h2>
      <p className="or-body">{translate('deepReview.panel.body')}</p>
      {view.progress ? <Progress progress={view.progress} /> : null}
      {view.notice ? (
        <p className="notice warn" role="alert">
          {noticeText(view.notice)}
        </p>
      ) : null}
      <div className="or-actions">
        <button type="button" className="ghost" disabled={busy} onClick={onCheck}>
          {translate(busy ? 'deepReview.panel.busy' : 'deepReview.panel.check')}
        </button>
        <button type="button" className="ghost" onClick={onCancel}>
          {translate('deepReview.panel.cancel')}
        </button>
        <button type="button" className="or-go" autoFocus onClick={onClose}>
          {translate('deepReview.panel.continue')}
        </button>
      </div>
    </Modal>
  );
}

function CancelDialog({ onConfirm, onKeep }: { onConfirm: () => void; onKeep: () => void }) {
  return (
    <Modal labelId="deep-cancel-title" role="alertdialog" onDismiss={onKeep}>
      <h2 id="deep-cancel-title" className="or-title">
        {translate('deepReview.cancel.title')}
      </h2>
      <p className="or-body">{translate('deepReview.cancel.body')}</p>
      <div className="or-actions">
        <button type="button" className="danger" onClick={onConfirm}>
          {translate('deepReview.panel.cancel')}
        </button>
        <button type="button" className="or-go" autoFocus onClick={onKeep}>
          {translate('deepReview.cancel.keep')}
        </button>
      </div>
    </Modal>
  );
}

function ResultPanel({ view, onRetry, onClose }: { view: ReviewView; onRetry: () => void; onClose: () => void }) {
  return (
    <Modal labelId="deep-result-title" className="deep-review-result" onDismiss={onClose}>
      <div className="deep-review-result-head">
        <div>
          <h2 id="deep-result-title" className="or-title">
            {translate('deepReview.result.title')}
          </h2>
          <p className="or-note">{translate('deepReview.result.subtitle')}</p>
        </div>
        <button
          type="button"
          className="ghost deep-review-close"
          aria-label={translate('common.close')}
          autoFocus
          onClick={onClose}
        >
          ×
        </button>
      </div>
      {view.save === 'saving' ? <p className="or-note">{translate('deepReview.save.saving')}</p> : null}
      {view.save === 'saved' ? <p className="or-note">{translate('deepReview.save.done')}</p> : null}
      {view.save === 'failed' ? (
        <p className="notice warn" role="alert">
          {translate('deepReview.save.failed')}{' '}
          <button type="button" className="ghost" onClick={onRetry}>
            {translate('deepReview.save.retry')}
          </button>
        </p>
      ) : null}
      {view.answer ? (
        <div className="deep-review-report">
          <ReplyBody spans={[{ kind: 'text', text: view.answer }]} images={false} />
        </div>
      ) : null}
    </Modal>
  );
}

export function offerSizeText(pages: number, chars: number): string {
  const k = Math.round(chars / 1000);
  if (pages > 1)
    return chars > 1000
      ? translate('deepReview.offer.sizePagesChars', { pages, k, count: pages })
      : translate('deepReview.offer.sizePages', { pages, count: pages });
  return chars > 1000 ? translate('deepReview.offer.sizeChars', { k }) : '';
}

// A file the review cannot read in full: why, what to do instead, and OK.
function FileNoticeDialog({
  labelId,
  title,
  body,
  note,
  ok,
  onClose,
}: {
  labelId: string;
  title: string;
  body: string;
  note: string;
  ok: string;
  onClose: () => void;
}) {
  return (
    <Modal labelId={labelId} role="alertdialog" onDismiss={onClose}>
      <h2 id={labelId} className="or-title">
        {title}
      </h2>
      <p className="or-body">{body}</p>
      <p className="or-note">{note}</p>
      <div className="or-actions">
        <button type="button" className="or-go" autoFocus onClick={onClose}>
          {ok}
        </button>
      </div>
    </Modal>
  );
}

function TooLargeDialog({ pages, k, onClose }: { pages: number; k: number; onClose: () => void }) {
  return (
    <FileNoticeDialog
      labelId="deep-too-large-title"
      title={translate('deepReview.tooLarge.title')}
      body={translate('deepReview.tooLarge.limit')}
      note={translate('deepReview.tooLarge.size', { pages, k, count: pages })}
      ok={translate('deepReview.tooLarge.ok')}
      onClose={onClose}
    />
  );
}

// A scan-like file: reading it in full would mean guessing, so the review is not offered.
function ScannedDialog({ pages, onClose }: { pages: number; onClose: () => void }) {
  return (
    <FileNoticeDialog
      labelId="deep-scanned-title"
      title={translate('deepReview.scanned.title')}
      body={translate('deepReview.scanned.body', { pages, count: pages })}
      note={translate('deepReview.scanned.hint')}
      ok={translate('deepReview.scanned.ok')}
      onClose={onClose}
    />
  );
}

function OfferDialog({
  pages,
  chars,
  onRead,
  onCancel,
}: {
  pages: number;
  chars: number;
  onRead: (notify: boolean) => void;
  onCancel: () => void;
}) {
  const [notify, setNotify] = useState(true);
  return (
    <Modal labelId="deep-offer-title" onDismiss={onCancel}>
      <h2 id="deep-offer-title" className="or-title">
        {translate('deepReview.offer.title')}
      </h2>
      <p className="or-body">{translate('deepReview.offer.body', { size: offerSizeText(pages, chars) })}</p>
      <p className="or-note">{translate('deepReview.savedNote')}</p>
      <label className="deep-review-notify">
        <input type="checkbox" checked={notify} onChange={(e) => setNotify(e.target.checked)} />{' '}
        {translate('notify.reviewReady.tab')}
        <span className="small muted">{translate('notify.reviewReady.privacy')}</span>
      </label>
      <DialogActions
        cancel={{ label: translate('common.cancel'), onClick: onCancel }}
        confirm={{ label: translate('deepReview.offer.read'), autoFocus: true, onClick: () => onRead(notify) }}
      />
    </Modal>
  );
}

export function ReadyReviewCard({ onView }: { onView: () => void }) {
  return (
    <div className="banner deep-review-card" role="status">
      <div className="banner-title">{translate('deepReview.card.title')}</div>
      <div className="banner-body">{translate('deepReview.card.savedBrowser')}</div>
      <div className="banner-actions">
        <button type="button" className="or-go" onClick={onView}>
          {translate('deepReview.card.view')} <span aria-hidden="true">→</span>
        </button>
      </div>
    </div>
  );
}

export function DeepReviewView({
  controller,
  conversationId,
  mode = 'protected',
  busy = false,
  openChat,
  onSaved,
}: {
  controller: DeepReviewController;
  conversationId?: string;
  mode?: ConversationMode;
  busy?: boolean;
  openChat?: (chatId: string) => void;
  onSaved?: () => void;
}) {
  const view = useSyncExternalStore(controller.subscribe, controller.view);
  const dialog = view.dialog;
  const card = view.card;
  useEffect(() => {
    if (conversationId) void controller.focus(conversationId);
  }, [controller, conversationId]);
  // A review saved as a chat shows in the chat list at once.
  const savedId = card?.chatId;
  const onSavedNow = useRef(onSaved);
  onSavedNow.current = onSaved;
  useEffect(() => {
    if (savedId) onSavedNow.current?.();
  }, [savedId]);
  const statusText = view.status ? translate(STATUS_KEYS[view.status]) : '';
  // While a review runs, or could not reach the service, its line opens the status panel; a
  // finished one opens the report.
  const opens =
    view.running || view.status === 'failed' ? 'status' : VIEWABLE.has(view.status) && view.answer ? 'result' : null;
  return (
    <>
      {view.status && opens ? (
        <button
          type="button"
          className="notice deep-review-status"
          data-status={view.status}
          aria-label={opens === 'status' ? translate('deepReview.button') : undefined}
          onClick={() => controller.openPanel(opens)}
        >
          {statusText}
        </button>
      ) : view.status ? (
        <p className="notice deep-review-status" role="status" data-status={view.status}>
          {statusText}
        </p>
      ) : null}
      {view.notice && view.panel !== 'status' ? (
        <p className="notice warn" role="alert">
          {noticeText(view.notice)}
        </p>
      ) : null}
      {view.panel === 'status' ? (
        <StatusPanel
          view={view}
          busy={busy}
          onCheck={() => void controller.checkStatus(conversationId ?? '', mode)}
          onCancel={() => controller.openPanel('confirm-cancel')}
          onClose={() => controller.openPanel(null)}
        />
      ) : null}
      {view.panel === 'confirm-cancel' ? (
        <CancelDialog onConfirm={() => void controller.cancel()} onKeep={() => controller.openPanel('status')} />
      ) : null}
      {view.panel === 'result' ? (
        <ResultPanel
          view={view}
          onRetry={() => void controller.retrySave()}
          onClose={() => controller.openPanel(null)}
        />
      ) : null}
      {card && card.chatId !== conversationId ? <ReadyReviewCard onView={() => openChat?.(card.chatId)} /> : null}
      <Presence value={dialog ?? undefined}>
        {(shown) =>
          shown.kind === 'scanned' ? (
            <ScannedDialog pages={shown.pages} onClose={controller.closeDialog} />
          ) : shown.kind === 'too-large' ? (
            <TooLargeDialog pages={shown.pages} k={shown.k} onClose={controller.closeDialog} />
          ) : (
            <OfferDialog
              pages={shown.pages}
              chars={shown.chars}
              onCancel={controller.closeDialog}
              onRead={(notify) => void controller.confirmOffer(notify)}
            />
          )
        }
      </Presence>
    </>
  );
}
