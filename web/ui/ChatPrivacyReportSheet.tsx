// "What left this device" for one chat: its tally as the report's cards.
import { translate } from '../i18n/index';
import { chatReportLines, type MonthTally, type ReportMode } from '../kloak/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { ReportCard, startDate } from './report_parts';
import { DialogActions } from '../widgets/DialogActions';

const MODE_KEYS: Record<Exclude<ReportMode, 'none'>, string> = {
  kloak: 'privacyReport.chat.modeKloak',
  direct: 'privacyReport.chat.modeDirect',
  both: 'privacyReport.chat.modeBoth',
};

export interface ChatPrivacyReportSheetProps {
  tally: MonthTally | undefined;
  startedDay: number | undefined;
  onExplain: () => void;
  onClose: () => void;
}

export function ChatPrivacyReportSheet({ tally, startedDay, onExplain, onClose }: ChatPrivacyReportSheetProps) {
  const report = chatReportLines(tally);
  return (
    <div className="or-modal sheet report-modal" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <DialogFrame className="or-card report-card" labelledBy="chat-report-title" onEscape={onClose}>
        <h2 id="chat-report-title" className="or-title">
          {translate('privacyReport.chat.title')}
        </h2>
        {report.mode === 'none' ? (
          <p className="or-body">{translate('privacyReport.chat.empty', { date: startDate(startedDay) })}</p>
        ) : (
          <>
            <p className="or-note report-mode">{translate(MODE_KEYS[report.mode])}</p>
            <ReportCard title={translate('privacyReport.card.kloak')} lines={report.kloak} />
            <ReportCard title={translate('privacyReport.card.direct')} lines={report.direct} />
            <ReportCard title={translate('privacyReport.card.search')} lines={report.search} />
            <ReportCard title={translate('privacyReport.card.other')} lines={report.other} />
          </>
        )}
        <p className="or-note">{translate('privacyReport.chat.footer')}</p>
        <DialogActions
          cancel={{ label: translate('privacyReport.howToRead'), onClick: onExplain }}
          confirm={{ label: translate('common.close'), onClick: onClose }}
        />
      </DialogFrame>
    </div>
  );
}
