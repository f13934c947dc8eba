// The first-use gate: the disclaimer, the legal documents and the age limit. The documents
// are the operator's fixed English; the gate's own lines come from the catalogue.
import { useState } from 'react';
import { translate } from '../i18n/index';
import { BrandMark } from '../widgets/BrandMark';
import { OPERATOR } from '../shell/config';
import { DialogFrame } from '../widgets/DialogFrame';
import { LEGAL_DOCUMENTS, type LegalDocumentId } from '../site/legal_documents';
import { STORAGE_KEYS } from '../store/storage_keys';
import { stampLegalNotice, type NoticeFetch, type NoticeStorage } from './legal_notice';

export const DISCLAIMER_ACCEPTED = '4';
const TABS: readonly LegalDocumentId[] = ['terms', 'privacy', 'license'];

export interface DisclaimerGateProps {
  onAccepted: () => void;
  base: string;
  fetch: NoticeFetch;
  storage: NoticeStorage;
}

export function isDisclaimerAccepted(storage: NoticeStorage): boolean {
  try {
    return storage.getItem(STORAGE_KEYS.disclaimer) === DISCLAIMER_ACCEPTED;
  } catch {
    return false;
  }
}

export function DisclaimerGate({ onAccepted, base, fetch: fetchImpl, storage }: DisclaimerGateProps) {
  const [tab, setTab] = useState<LegalDocumentId>('terms');
  const [agreed, setAgreed] = useState(false);
  const [busy, setBusy] = useState(false);
  const document = LEGAL_DOCUMENTS[tab];

  const accept = async () => {
    setBusy(true);
    try {
      storage.setItem(STORAGE_KEYS.disclaimer, DISCLAIMER_ACCEPTED);
    } catch {
      // Not stored: the gate shows again at the next start.
    }
    // Awaited, or the terms gate would check before the first notice is stamped and show it.
    await stampLegalNotice(base, fetchImpl, storage).catch(() => undefined);
    onAccepted();
  };

  const moveTab = (key: string, index: number) => {
    const step = key === 'ArrowRight' ? 1 : key === 'ArrowLeft' ? -1 : 0;
    if (step === 0) return;
    const next = TABS[(index + step + TABS.length) % TABS.length] as LegalDocumentId;
    setTab(next);
    globalThis.document.getElementById(`legal-tab-${next}`)?.focus();
  };

  return (
    <div className="gate-modal">
      <DialogFrame className="or-card gate-card disclaimer-gate" labelledBy="disclaimer-title">
        <BrandMark size="login" />
        <h2 id="disclaimer-title" className="or-title">
          {translate('onboarding.disclaimer.title')}
        </h2>
        <p className="or-body">{translate('onboarding.disclaimer.lead')}</p>
        <div className="gate-block">
          <h3 className="set-label">{translate('onboarding.disclaimer.wrongTitle')}</h3>
          <p className="set-hint">{translate('onboarding.disclaimer.wrongBody')}</p>
        </div>
        <div className="gate-block">
          <h3 className="set-label">{translate('onboarding.disclaimer.responsibleTitle')}</h3>
          <p className="set-hint">{translate('onboarding.disclaimer.responsibleBody')}</p>
        </div>
        <div className="gate-tabs seg" role="tablist" aria-label={translate('onboarding.disclaimer.documents')}>
          {TABS.map((id, index) => (
            <button
              key={id}
              id={`legal-tab-${id}`}
              type="button"
              role="tab"
              className={`seg-item${tab === id ? ' on' : ''}`}
              aria-selected={tab === id}
              aria-controls="legal-tab-panel"
              tabIndex={tab === id ? 0 : -1}
              onClick={() => setTab(id)}
              onKeyDown={(event) => moveTab(event.key, index)}
            >
              {LEGAL_DOCUMENTS[id].title}
            </button>
          ))}
        </div>
        <div
          id="legal-tab-panel"
          className="gate-doc"
          role="tabpanel"
          aria-labelledby={`legal-tab-${tab}`}
          tabIndex={0}
        >
          <h3 className="set-label">{document.title}</h3>
          {document.paragraphs.map((text, index) => (
            <p key={index} className="set-hint">
              {text}
            </p>
          ))}
        </div>
        <div className="gate-foot">
          <p className="or-note">{translate('onboarding.disclaimer.directSearch')}</p>
          <p className="or-note">{translate('onboarding.disclaimer.age')}</p>
          <label className="gate-agree">
            <input type="checkbox" checked={agreed} onChange={(event) => setAgreed(event.target.checked)} />
            <span>{translate('onboarding.disclaimer.agree')}</span>
          </label>
          <button type="button" className="primary" disabled={!agreed || busy} onClick={() => void accept()}>
            {translate('onboarding.disclaimer.continue')}
          </button>
          <p className="set-legal">{OPERATOR.name}</p>
        </div>
      </DialogFrame>
    </div>
  );
}
