// The privacy explainer: two pages on how Kloak Chat keeps personal details on the device.
import { useState } from 'react';
import { translate } from '../i18n/index';
import { BrandMark } from '../widgets/BrandMark';
import { DialogFrame } from '../widgets/DialogFrame';
import { STORAGE_KEYS } from '../store/storage_keys';

export const TUTORIAL_DONE = '7';
const PLACEHOLDER = /(\[(?:[A-Z]+|Kloak)_\d+\])/;

/** The text with every placeholder drawn as a pill. */
export function WithPills({ text }: { text: string }) {
  return (
    <>
      {text.split(PLACEHOLDER).map((part, index) =>
        index % 2 === 1 ? (
          <span key={index} className="pii-pill">
            {part}
          </span>
        ) : (
          part
        ),
      )}
    </>
  );
}

export function TutorialExample() {
  return (
    <div className="tutorial-example">
      <div className="tutorial-line">
        <span className="set-hint">{translate('onboarding.tutorial.youType')}</span>
        <span>{translate('onboarding.tutorial.example', { name: 'Emma', email: 'emma.jones@example.com' })}</span>
      </div>
      <div className="tutorial-line">
        <span className="set-hint">{translate('onboarding.tutorial.orvaneSends')}</span>
        <span>
          <WithPills text={translate('onboarding.tutorial.example', { name: '[Kloak_1]', email: '[Kloak_2]' })} />
        </span>
      </div>
    </div>
  );
}

const PAGES = ['tokenize', 'stewardship'] as const;

export interface TutorialModalProps {
  onDone: () => void;
  onSkip?: () => void;
  replay?: boolean;
  // Where a first run's end is kept; a replay keeps nothing.
  storage?: Pick<Storage, 'setItem'>;
}

export function TutorialModal({ onDone, onSkip, replay = false, storage }: TutorialModalProps) {
  const [page, setPage] = useState(0);
  const last = page === PAGES.length - 1;
  const id = PAGES[page] as (typeof PAGES)[number];

  const finish = (how: 'done' | 'skip') => {
    if (!replay) {
      try {
        storage?.setItem(STORAGE_KEYS.tutorial, TUTORIAL_DONE);
      } catch {
        // Not stored: the explainer counts as not done next time.
      }
    }
    if (how === 'skip') (onSkip ?? onDone)();
    else onDone();
  };

  return (
    <div className="or-modal">
      <DialogFrame
        className="or-card tutorial"
        labelledBy="tutorial-heading"
        onEscape={replay ? () => finish('done') : undefined}
      >
        <div className="tutorial-head">
          <span className="or-group-title">
            {translate(replay ? 'onboarding.tutorial.recap' : 'onboarding.tutorial.title')}
          </span>
          <button type="button" className="link-btn" onClick={() => finish(replay ? 'done' : 'skip')}>
            {translate(replay ? 'common.close' : 'common.skip')}
          </button>
        </div>
        <BrandMark size="login" />
        <h2 id="tutorial-heading" className="or-title">
          {translate(`onboarding.tutorial.heading.${id}`)}
        </h2>
        <p className="or-body">
          <WithPills text={translate(`onboarding.tutorial.body.${id}`)} />
        </p>
        {id === 'tokenize' ? <TutorialExample /> : null}
        <div className="tutorial-dots">
          {PAGES.map((name, index) => (
            <button
              key={name}
              type="button"
              className={`tutorial-dot${index === page ? ' on' : ''}`}
              aria-label={translate('onboarding.tutorial.page', { count: index + 1 })}
              aria-current={index === page ? 'step' : undefined}
              onClick={() => setPage(index)}
            />
          ))}
        </div>
        <div className="or-actions">
          {page > 0 ? (
            <button type="button" className="link-btn" onClick={() => setPage(page - 1)}>
              {translate('common.back')}
            </button>
          ) : null}
          <button type="button" className="primary" onClick={() => (last ? finish('done') : setPage(page + 1))}>
            {translate(last ? 'common.gotIt' : 'common.next')}
          </button>
        </div>
      </DialogFrame>
    </div>
  );
}
