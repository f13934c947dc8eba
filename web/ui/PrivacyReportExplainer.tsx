// "How to read this report": what each part of the privacy report counts.
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';

const SECTIONS = ['kloak', 'direct', 'search', 'notCounted', 'where'] as const;

export function PrivacyReportExplainer({ onClose }: { onClose: () => void }) {
  return (
    <div className="or-modal report-modal" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <DialogFrame className="or-card report-card" labelledBy="report-explain-title" onEscape={onClose}>
        <h2 id="report-explain-title" className="or-title">
          {translate('privacyReport.explain.title')}
        </h2>
        {SECTIONS.map((section) => (
          <section key={section} className="report-section">
            <h3 className="report-section-title">{translate(`privacyReport.explain.${section}Title`)}</h3>
            <p className="or-body">{translate(`privacyReport.explain.${section}`)}</p>
          </section>
        ))}
        <div className="or-actions">
          <button type="button" className="or-go" onClick={onClose}>
            {translate('common.close')}
          </button>
        </div>
      </DialogFrame>
    </div>
  );
}
