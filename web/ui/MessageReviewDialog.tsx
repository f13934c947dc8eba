// Review before sending a Kloak message: one pill per value, toggled between protected and
// sent as written (locked values and protected terms stay), and a field to protect more.
import { useEffect, useId, useState } from 'react';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { type AddTermResult, type ReviewChoice, type ReviewFinding, toDisplayPlaceholders } from '../kloak/index';
import { LockMark } from './LockMark';
import { DialogActions } from '../widgets/DialogActions';

export interface MessageReviewDialogProps {
  rows: readonly ReviewFinding[];
  onSend: (choices: Map<string, ReviewChoice>) => void;
  onCancel: () => void;
  onAddTerm: (phrase: string, persist: boolean) => Promise<AddTermResult>;
}

const resultKey: Record<AddTermResult | 'added-saved', string> = {
  added: 'privacy.review.added',
  'added-saved': 'privacy.review.addedSaved',
  duplicate: 'privacy.review.duplicate',
  not_found: 'privacy.review.notFound',
};

function pillName(row: ReviewFinding, choice: ReviewChoice): string {
  if (row.locked) return translate('privacy.review.lockedName', { original: row.original });
  if (choice === 'ignore') return translate('privacy.review.asWrittenName', { original: row.original });
  return translate('privacy.review.protectedName', { original: row.original });
}

export function MessageReviewDialog({ rows, onSend, onCancel, onAddTerm }: MessageReviewDialogProps) {
  const titleId = useId();
  const [choices, setChoices] = useState(() => new Map<string, ReviewChoice>());
  const [adding, setAdding] = useState(false);
  const [phrase, setPhrase] = useState('');
  const [persist, setPersist] = useState(false);
  const [status, setStatus] = useState('');

  // New rows (after a term was added) start over, keeping the choices already made.
  useEffect(() => {
    setChoices((old) => new Map([...old].filter(([original]) => rows.some((r) => r.original === original))));
  }, [rows]);

  const choiceOf = (row: ReviewFinding): ReviewChoice => choices.get(row.original) ?? 'protect';
  const toggle = (row: ReviewFinding) =>
    setChoices((old) => new Map(old).set(row.original, choiceOf(row) === 'ignore' ? 'protect' : 'ignore'));
  const asWritten = rows.filter((r) => !r.locked && r.source !== 'custom' && choiceOf(r) === 'ignore');

  const add = async () => {
    const text = phrase.trim();
    if (!text) return;
    const result = await onAddTerm(text, persist);
    setStatus(translate(resultKey[result === 'added' && persist ? 'added-saved' : result], { term: text }));
    if (result === 'added') setPhrase('');
  };

  return (
    <div className="or-modal" onClick={(event) => event.target === event.currentTarget && onCancel()}>
      <DialogFrame labelledBy={titleId} className="or-card" onEscape={onCancel}>
        <h2 id={titleId} className="or-title">
          {translate('privacy.review.title')}
        </h2>
        <p className="or-body">{translate('privacy.review.lead')}</p>
        <div className="or-group" role="group" aria-label={translate('privacy.review.title')}>
          {rows.map((row) => {
            const choice = choiceOf(row);
            return (
              <button
                key={row.original}
                type="button"
                className={`chip kloak${choice === 'ignore' ? ' off' : ''}`}
                aria-pressed={choice !== 'ignore'}
                aria-label={pillName(row, choice)}
                disabled={row.locked || row.source === 'custom'}
                title={toDisplayPlaceholders(row.token)}
                onClick={() => toggle(row)}
              >
                {row.original}{' '}
                {row.locked ? (
                  <LockMark />
                ) : choice === 'ignore' ? (
                  <small>{translate('privacy.review.asWritten')}</small>
                ) : (
                  '✓'
                )}
              </button>
            );
          })}
        </div>
        {asWritten.length > 0 && (
          <p className="or-note" role="status">
            {asWritten.length === 1
              ? translate('privacy.review.consequenceOne', { original: asWritten[0].original })
              : translate('privacy.review.consequenceMany', { count: asWritten.length })}
          </p>
        )}
        {adding ? (
          <div className="or-group">
            <label className="or-group-title">
              {translate('privacy.review.addLabel')}
              <input
                value={phrase}
                placeholder={translate('privacy.review.addPlaceholder')}
                onChange={(event) => setPhrase(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                    event.preventDefault();
                    void add();
                  }
                }}
              />
            </label>
            <button type="button" className="ghost" disabled={!phrase.trim()} onClick={() => void add()}>
              {translate('privacy.review.add')}
            </button>
            <label className="or-option">
              <input type="checkbox" checked={persist} onChange={(event) => setPersist(event.target.checked)} />
              {translate('privacy.review.save')}
            </label>
            {status && (
              <p className="or-note" role="status">
                {status}
              </p>
            )}
          </div>
        ) : (
          <button type="button" className="ghost" onClick={() => setAdding(true)}>
            {translate('privacy.review.addOpen')}
          </button>
        )}
        <DialogActions
          cancel={{ label: translate('privacy.review.cancel'), onClick: onCancel }}
          confirm={{ label: translate('privacy.review.send'), autoFocus: true, onClick: () => onSend(choices) }}
        />
      </DialogFrame>
    </div>
  );
}
