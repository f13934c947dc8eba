// The updated-terms gate: checks the service's legal notice on start and on every return to
// the foreground, and holds the app until a new notice is agreed. A failed check never blocks.
import { useCallback, useEffect, useRef, useState } from 'react';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import {
  decideLegalGate,
  fetchLegalNotice,
  readReceipt,
  storeAcceptance,
  storeLastCheck,
  type LegalNotice,
  type NoticeFetch,
  type NoticeStorage,
} from './legal_notice';

export interface UpdatedTermsGateProps {
  base: string;
  enabled: boolean;
  onReady: (ready: boolean) => void;
  fetch: NoticeFetch;
  storage: NoticeStorage;
}

export function UpdatedTermsGate({ base, enabled, onReady, fetch: fetchImpl, storage }: UpdatedTermsGateProps) {
  const [notice, setNotice] = useState<LegalNotice | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const latest = useRef(0);
  const report = useRef(onReady);
  report.current = onReady;

  const check = useCallback(async () => {
    const run = ++latest.current;
    report.current(false);
    setLoading(true);
    setError('');
    let decision;
    let fetched: LegalNotice | null = null;
    try {
      fetched = await fetchLegalNotice(base, fetchImpl);
      if (run !== latest.current) return;
      const { receipt, checkedBefore } = readReceipt(storage);
      decision = decideLegalGate({ notice: fetched, receipt, checkedBefore, fetchFailed: false });
      if (decision.stamp && fetched) storeAcceptance(storage, fetched);
      storeLastCheck(storage);
    } catch {
      if (run !== latest.current) return;
      decision = decideLegalGate({ notice: null, receipt: null, checkedBefore: false, fetchFailed: true });
      fetched = null;
    }
    setNotice(decision.show ? fetched : null);
    report.current(decision.ready);
    setLoading(false);
  }, [base, fetchImpl, storage]);

  useEffect(() => {
    if (!enabled) return undefined;
    void check();
    const onVisible = () => {
      if (globalThis.document.visibilityState === 'visible') void check();
    };
    globalThis.document.addEventListener('visibilitychange', onVisible);
    return () => {
      globalThis.document.removeEventListener('visibilitychange', onVisible);
      latest.current += 1;
    };
  }, [enabled, check]);

  if (!enabled || (!notice && !error)) return null;

  const press = () => {
    if (!notice || error) {
      void check();
      return;
    }
    if (!storeAcceptance(storage, notice)) {
      setError(translate('onboarding.terms.notSaved'));
      return;
    }
    setNotice(null);
    void check();
  };

  const title = notice ? notice.title : translate(loading ? 'onboarding.terms.checking' : 'onboarding.terms.check');
  return (
    <div className="gate-modal">
      <DialogFrame className="or-card gate-card terms-gate" labelledBy="terms-gate-title">
        <h2 id="terms-gate-title" className="or-title">
          {title}
        </h2>
        {notice ? (
          <>
            <p className="or-note">
              {`${translate('onboarding.terms.effective')} ${notice.effective_date} · ${translate('onboarding.terms.version')} ${notice.version}`}
            </p>
            <div className="gate-doc terms-body" tabIndex={0}>
              {notice.body}
            </div>
          </>
        ) : null}
        {error ? (
          <p className="error" role="alert">
            {error}
          </p>
        ) : null}
        <div className="gate-foot">
          <button type="button" className="primary" disabled={loading} onClick={press}>
            {translate(error ? 'onboarding.terms.retry' : 'onboarding.terms.agree')}
          </button>
          <p className="or-note">{translate('onboarding.terms.closeNote')}</p>
        </div>
      </DialogFrame>
    </div>
  );
}
