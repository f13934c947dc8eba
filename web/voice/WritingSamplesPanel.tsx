// "Write in my voice": the saved pieces of the user's own writing that Natural replies follow.
import { useEffect, useId, useState } from 'react';
import { translate } from '../i18n/index';
import type { WritingSampleStore } from './sample_store';
import {
  addWritingSample,
  cleanSampleText,
  removeWritingSample,
  sampleReadiness,
  sampleTitle,
  WRITING_SAMPLE_LIMITS,
  type WritingSample,
} from './writing_samples';
import { DialogFrame } from '../widgets/DialogFrame';
import { DialogActions } from '../widgets/DialogActions';

type ErrorKey = 'voice.error.tooLong' | 'voice.error.full' | 'voice.error.duplicate' | 'voice.error.save';

const REASON_ERRORS: Record<'too_long' | 'full' | 'duplicate', ErrorKey> = {
  too_long: 'voice.error.tooLong',
  full: 'voice.error.full',
  duplicate: 'voice.error.duplicate',
};

const LIMITS = { max: WRITING_SAMPLE_LIMITS.maxSamples };

export function WritingSamplesPanel({ samples: store, natural }: { samples: WritingSampleStore; natural: boolean }) {
  const [samples, setSamples] = useState<WritingSample[]>([]);
  const [unreadable, setUnreadable] = useState(false);
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<ErrorKey | undefined>();
  const [confirming, setConfirming] = useState(false);
  const panelId = useId();

  useEffect(() => {
    let current = true;
    void store.read().then((read) => {
      if (!current) return;
      setSamples(read.samples);
      setUnreadable(read.unreadable);
    });
    const unsubscribe = store.subscribe((list) => {
      setSamples(list);
      setUnreadable(false);
    });
    return () => {
      current = false;
      unsubscribe();
    };
  }, [store]);

  const readiness = sampleReadiness(samples);
  const full = samples.length >= WRITING_SAMPLE_LIMITS.maxSamples;
  const length = cleanSampleText(draft).length;
  const tooLong = length > WRITING_SAMPLE_LIMITS.sampleChars;
  const shownError: ErrorKey | undefined = tooLong ? 'voice.error.tooLong' : full ? 'voice.error.full' : error;
  const hint = readiness.ready ? (natural ? 'voice.hint.on' : 'voice.hint.needNatural') : 'voice.hint.off';

  const add = async () => {
    if (unreadable) {
      setError('voice.error.save');
      return;
    }
    const result = addWritingSample(samples, draft);
    if (!result.ok) {
      if (result.reason !== 'empty') setError(REASON_ERRORS[result.reason]);
      return;
    }
    setSaving(true);
    const saved = await store.save(result.samples);
    setSaving(false);
    if (!saved) {
      setError('voice.error.save');
      return;
    }
    setError(undefined);
    setDraft('');
  };

  const save = async (list: WritingSample[]) => {
    setSaving(true);
    const saved = await store.save(list);
    setSaving(false);
    setError(saved ? undefined : 'voice.error.save');
  };

  const errorValues = shownError === 'voice.error.tooLong' ? { max: WRITING_SAMPLE_LIMITS.sampleChars } : LIMITS;

  return (
    <div className="set-card voice-samples">
      <button
        type="button"
        className="set-row voice-samples-toggle"
        aria-expanded={open}
        aria-controls={panelId}
        onClick={() => setOpen((was) => !was)}
      >
        <span>
          <span className="set-label">{translate('voice.row')}</span>
          <span className="set-hint">{translate(hint)}</span>
        </span>
        <span aria-hidden="true">{open ? '▴' : '▾'}</span>
      </button>
      {open && (
        <div id={panelId} className="voice-samples-panel">
          <p className="set-hint">{translate('voice.body')}</p>
          <p className="set-hint">{translate('voice.privacy')}</p>
          <label className="set-label" htmlFor={`${panelId}-text`}>
            {translate('voice.addLabel')}
          </label>
          <textarea
            id={`${panelId}-text`}
            rows={6}
            value={draft}
            placeholder={translate('voice.addPlaceholder')}
            disabled={saving || full}
            aria-invalid={tooLong || undefined}
            onChange={(event) => {
              setDraft(event.target.value);
              setError(undefined);
            }}
          />
          <p className="set-hint">{translate('voice.own')}</p>
          <p className={tooLong ? 'voice-counter over' : 'voice-counter muted small'}>
            {translate('voice.counter', { count: length, max: WRITING_SAMPLE_LIMITS.sampleChars })}
          </p>
          {shownError && (
            <p className="error-line" role="alert">
              {translate(shownError, errorValues)}
            </p>
          )}
          <div className="or-actions">
            <button
              type="button"
              className="primary"
              disabled={saving || full || tooLong || length === 0}
              onClick={() => void add()}
            >
              {translate('voice.add')}
            </button>
          </div>
          <p className="set-hint" role="status">
            {readiness.ready ? translate('voice.ready') : translate('voice.needMore', { count: readiness.needed })}
          </p>
          {(samples.length > 0 || unreadable) && (
            <section aria-label={translate('voice.saved')}>
              <h3 className="set-label">{translate('voice.saved')}</h3>
              <ul className="voice-sample-list">
                {samples.map((sample) => {
                  const title = sampleTitle(sample.text);
                  return (
                    <li key={sample.id} className="voice-sample">
                      <span className="voice-sample-title">{title}</span>
                      <span className="muted small">
                        {translate('voice.sampleLength', { count: sample.text.length })}
                      </span>
                      <button
                        type="button"
                        className="ghost"
                        aria-label={translate('voice.removeA11y', { title })}
                        disabled={saving}
                        onClick={() => void save(removeWritingSample(samples, sample.id))}
                      >
                        {translate('voice.remove')}
                      </button>
                    </li>
                  );
                })}
              </ul>
              {confirming ? (
                <DialogFrame
                  className="voice-confirm"
                  role="alertdialog"
                  labelledBy={`${panelId}-remove-all`}
                  modal={false}
                  onEscape={() => setConfirming(false)}
                >
                  <h4 id={`${panelId}-remove-all`} className="set-label">
                    {translate('voice.removeAllTitle')}
                  </h4>
                  <p className="set-hint">{translate('voice.removeAllBody')}</p>
                  <DialogActions
                    cancel={{ label: translate('common.cancel'), onClick: () => setConfirming(false) }}
                    confirm={{
                      label: translate('voice.removeAll'),
                      tone: 'danger',
                      disabled: saving,
                      onClick: () => {
                        setConfirming(false);
                        void save([]);
                      },
                    }}
                  />
                </DialogFrame>
              ) : (
                <button type="button" className="danger" disabled={saving} onClick={() => setConfirming(true)}>
                  {translate('voice.removeAll')}
                </button>
              )}
            </section>
          )}
        </div>
      )}
    </div>
  );
}
