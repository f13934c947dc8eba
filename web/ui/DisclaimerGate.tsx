// The first-use gate: the disclaimer, the legal documents and the age limit. Its texts are
// fixed English, as the documents are; only the search notice comes from the catalogue.
import { useState } from 'react';
import { translate } from '../i18n/index';
import { BrandMark } from '../shell/BrandMark';
import { OPERATOR } from '../shell/config';
import { FocusTrap } from '../shell/FocusTrap';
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
      <div
        className="or-card gate-card disclaimer-gate"
        role="dialog"
        aria-modal="true"
        aria-labelledby="disclaimer-title"
      >
        <FocusTrap />
        <BrandMark size="login" />
        <h2 id="disclaimer-title" className="or-title">
          Before you use Orvane
        </h2>
        <p className="or-body">
          Agree to the Terms of Use, Privacy Policy, and License to continue. The app stays locked until you accept.
        </p>
        <div className="gate-block">
          <h3 className="set-label">Orvane can be wrong</h3>
          <p className="set-hint">
            Orvane is AI. It can make mistakes, including about people, news, health, money, and the law. It is not a
            lawyer, doctor, accountant, or other licensed professional. Do not treat its answers as professional advice.
          </p>
        </div>
        <div className="gate-block">
          <h3 className="set-label">You are responsible</h3>
          <p className="set-hint">
            You decide what to do with Orvane’s output. Check anything important yourself. We are not liable for
            decisions, losses, or harm that follow from using Orvane, to the fullest extent the law allows. Orvane is
            provided as is, with no warranty.
          </p>
        </div>
        <div className="gate-tabs seg" role="tablist" aria-label="Legal documents">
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
          <p className="or-note">You must be 16 or older.</p>
          <label className="gate-agree">
            <input type="checkbox" checked={agreed} onChange={(event) => setAgreed(event.target.checked)} />
            <span>I am 16 or older and I agree to the Terms of Use, Privacy Policy, and License.</span>
          </label>
          <button type="button" className="primary" disabled={!agreed || busy} onClick={() => void accept()}>
            Agree and continue
          </button>
          <p className="set-legal">{OPERATOR.name}</p>
        </div>
      </div>
    </div>
  );
}
