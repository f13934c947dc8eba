// What the review of a long file draws on the chat screen: the offer, the size dialog, the
// status line and the ready card. It only draws; the controller decides.
import { useState, useSyncExternalStore } from 'react';
import { translate } from '../i18n/index';
import type { DeepReviewController, ReviewView } from './deep_review_controller';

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
};

export function offerSizeText(pages: number, chars: number): string {
  const k = Math.round(chars / 1000);
  if (pages > 1)
    return chars > 1000
      ? translate('deepReview.offer.sizePagesChars', { pages, k, count: pages })
      : translate('deepReview.offer.sizePages', { pages, count: pages });
  return chars > 1000 ? translate('deepReview.offer.sizeChars', { k }) : '';
}

function TooLargeDialog({ pages, k, onClose }: { pages: number; k: number; onClose: () => void }) {
  return (
    <div className="or-modal" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div
        className="or-card"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="deep-too-large-title"
        onKeyDown={(e) => e.key === 'Escape' && onClose()}
      >
        <h2 id="deep-too-large-title" className="or-title">
          {translate('deepReview.tooLarge.title')}
        </h2>
        <p className="or-body">{translate('deepReview.tooLarge.limit')}</p>
        <p className="or-note">{translate('deepReview.tooLarge.size', { pages, k, count: pages })}</p>
        <div className="or-actions">
          <button type="button" className="or-go" autoFocus onClick={onClose}>
            {translate('deepReview.tooLarge.ok')}
          </button>
        </div>
      </div>
    </div>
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
    <div className="or-modal" onClick={(e) => e.target === e.currentTarget && onCancel()}>
      <div
        className="or-card"
        role="dialog"
        aria-modal="true"
        aria-labelledby="deep-offer-title"
        onKeyDown={(e) => e.key === 'Escape' && onCancel()}
      >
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
        <div className="or-actions">
          <button type="button" className="ghost" onClick={onCancel}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="or-go" autoFocus onClick={() => onRead(notify)}>
            {translate('deepReview.offer.read')}
          </button>
        </div>
      </div>
    </div>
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
  openChat,
}: {
  controller: DeepReviewController;
  conversationId?: string;
  openChat?: (chatId: string) => void;
}) {
  const view = useSyncExternalStore(controller.subscribe, controller.view);
  const dialog = view.dialog;
  const card = view.card;
  return (
    <>
      {view.status ? (
        <p className="notice deep-review-status" role="status" data-status={view.status}>
          {translate(STATUS_KEYS[view.status])}
        </p>
      ) : null}
      {card && card.chatId !== conversationId ? <ReadyReviewCard onView={() => openChat?.(card.chatId)} /> : null}
      {dialog?.kind === 'too-large' ? (
        <TooLargeDialog pages={dialog.pages} k={dialog.k} onClose={controller.closeDialog} />
      ) : null}
      {dialog?.kind === 'offer' ? (
        <OfferDialog
          pages={dialog.pages}
          chars={dialog.chars}
          onCancel={controller.closeDialog}
          onRead={(notify) => void controller.confirmOffer(notify)}
        />
      ) : null}
    </>
  );
}
