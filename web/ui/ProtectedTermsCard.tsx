// The privacy page's card "my-protected-terms": the automatic-detection switch (turning it off
// asks first) and the editor of My Protected Terms, whose list is sealed by its store.
import { useEffect, useState } from 'react';
import { translate } from '../i18n/index';
import { normalizeCustomTerms } from '../kloak/index';
import { DialogFrame } from '../widgets/DialogFrame';

export interface TermsSource {
  current(): string[];
  save(terms: readonly string[]): Promise<boolean>;
  subscribe(listener: (terms: string[]) => void): () => void;
}

export interface DetectionSource {
  read(): boolean;
  store(on: boolean): boolean;
}

export interface ProtectedTermsCardProps {
  terms: TermsSource;
  detection: DetectionSource;
}

function DetectionSwitch({ detection }: { detection: DetectionSource }) {
  const [on, setOn] = useState(() => detection.read());
  const [asking, setAsking] = useState(false);
  const [error, setError] = useState('');
  const apply = (next: boolean) => {
    setAsking(false);
    if (!detection.store(next)) return setError(translate('privacy.detection.saveFailed'));
    setError('');
    setOn(next);
  };
  return (
    <>
      <div className="set-row">
        <div>
          <label className="set-label" htmlFor="set-automatic-detection">
            {translate('privacy.detection.label')} <span className="badge">{translate('privacy.detection.beta')}</span>
          </label>
          <p className="set-hint" id="set-automatic-detection-hint">
            {translate(on ? 'privacy.detection.hintOn' : 'privacy.detection.hintOff')}
          </p>
        </div>
        <input
          id="set-automatic-detection"
          type="checkbox"
          role="switch"
          checked={on}
          aria-label={translate(on ? 'privacy.detection.switchOn' : 'privacy.detection.switchOff')}
          aria-describedby="set-automatic-detection-hint"
          onChange={(event) => (event.target.checked ? apply(true) : setAsking(true))}
        />
      </div>
      {asking && (
        <DialogFrame
          className="set-confirm"
          role="alertdialog"
          labelledBy="detection-off-title"
          describedBy="detection-off-body"
          modal={false}
          onEscape={() => setAsking(false)}
        >
          <p className="set-label" id="detection-off-title">
            {translate('privacy.detection.confirmTitle')}
          </p>
          <p className="set-hint" id="detection-off-body">
            {translate('privacy.detection.confirmBody')}
          </p>
          <div className="or-actions">
            <button type="button" className="or-go" onClick={() => setAsking(false)}>
              {translate('privacy.detection.keepOn')}
            </button>
            <button type="button" className="ghost" onClick={() => apply(false)}>
              {translate('privacy.detection.termsOnly')}
            </button>
          </div>
        </DialogFrame>
      )}
      {error && (
        <p className="error-line" role="alert">
          {error}
        </p>
      )}
    </>
  );
}

function TermsEditor({ terms }: { terms: TermsSource }) {
  const [list, setList] = useState(() => terms.current());
  const [draft, setDraft] = useState('');
  const [error, setError] = useState('');
  useEffect(() => {
    setList(terms.current());
    return terms.subscribe(setList);
  }, [terms]);

  const add = () => {
    const [term] = normalizeCustomTerms([draft]);
    if (!term) return setError(translate('privacy.terms.refused'));
    setError('');
    setDraft('');
    void terms.save([...terms.current(), term.term]);
  };
  const remove = (term: string) => void terms.save(terms.current().filter((t) => t !== term));

  return (
    <div className="set-row set-terms">
      <div>
        <p className="set-label">{translate('privacy.terms.title')}</p>
        <p className="set-hint">{translate('privacy.terms.hint')}</p>
        <form
          className="set-terms-form"
          onSubmit={(event) => {
            event.preventDefault();
            add();
          }}
        >
          <input
            type="text"
            value={draft}
            placeholder={translate('privacy.terms.placeholder')}
            aria-label={translate('privacy.terms.inputName')}
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={(event) => {
              // Enter while an input method is composing picks a candidate, not the term.
              if (event.key === 'Enter' && event.nativeEvent.isComposing) event.preventDefault();
            }}
          />
          <button type="submit" className="or-go" disabled={draft.trim() === ''}>
            {translate('privacy.terms.add')}
          </button>
        </form>
        {error && (
          <p className="error-line" role="alert">
            {error}
          </p>
        )}
        {list.length === 0 ? (
          <p className="set-hint">{translate('privacy.terms.empty')}</p>
        ) : (
          <>
            <p className="set-hint">{translate('privacy.terms.settingsHint')}</p>
            <ul className="set-term-list">
              {list.map((term) => (
                <li key={term}>
                  <button
                    type="button"
                    className="chip set-term"
                    aria-label={translate('privacy.terms.remove', { term })}
                    onClick={() => remove(term)}
                  >
                    {term} <span aria-hidden="true">×</span>
                  </button>
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
    </div>
  );
}

export function ProtectedTermsCard({ terms, detection }: ProtectedTermsCardProps) {
  return (
    <div className="set-card" id="my-protected-terms">
      <DetectionSwitch detection={detection} />
      <TermsEditor terms={terms} />
    </div>
  );
}
