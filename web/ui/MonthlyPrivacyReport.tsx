// The device's privacy report by month: a picker of the last 13 months, the month's tiles and
// search lines, and a reset that starts counting again today.
import { useEffect, useState } from 'react';
import { getFormatLocale, translate } from '../i18n/index';
import { monthReportTiles, reportMonths, type PrivacyLedger, type ReportTile } from '../kloak/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { ReportCard, startDate, typeText } from './report_parts';
import { DialogActions } from '../widgets/DialogActions';

export interface ReportSource {
  load(): Promise<void>;
  peek(): PrivacyLedger | undefined;
  subscribe(listener: (ledger: PrivacyLedger) => void): () => void;
  reset(): void;
}

export interface MonthlyPrivacyReportProps {
  source: ReportSource;
  now?: () => Date;
  onExplain: () => void;
  onClose: () => void;
}

function monthLabel(key: string): string {
  const [year, month] = key.split('-').map(Number) as [number, number];
  try {
    return new Intl.DateTimeFormat(getFormatLocale(), { month: 'long', year: 'numeric' }).format(
      new Date(year, month - 1, 1),
    );
  } catch {
    return key;
  }
}

function Tile({ tile }: { tile: ReportTile }) {
  const parts = tile.parts
    .filter((part) => part.count > 0)
    .map((part) => `${part.count} ${translate(part.key)}`)
    .join(' · ');
  return (
    <li className="report-tile" data-tile={tile.id}>
      <span className="report-tile-value">{tile.value}</span>
      <span className="report-tile-label">{translate(tile.label)}</span>
      {parts && <span className="report-tile-parts">{parts}</span>}
      {tile.types && tile.types.length > 0 && <span className="report-types">{typeText(tile.types)}</span>}
    </li>
  );
}

export function MonthlyPrivacyReport({
  source,
  now = () => new Date(),
  onExplain,
  onClose,
}: MonthlyPrivacyReportProps) {
  const [months] = useState(() => reportMonths(now()));
  const [month, setMonth] = useState(months[0] as string);
  const [ledger, setLedger] = useState(() => source.peek());
  const [asking, setAsking] = useState(false);

  useEffect(() => {
    const stop = source.subscribe(setLedger);
    void source.load().then(() => setLedger(source.peek()));
    return stop;
  }, [source]);

  const report = monthReportTiles(ledger?.months[month], ledger?.dropped ?? 0);
  const close = () => (asking ? setAsking(false) : onClose());

  return (
    <div className="or-modal report-modal" onClick={(event) => event.target === event.currentTarget && close()}>
      <DialogFrame className="or-card report-card" labelledBy="month-report-title" onEscape={close}>
        <h2 id="month-report-title" className="or-title">
          {translate('privacyReport.month.title')}
        </h2>
        <p className="or-body">{translate('privacyReport.month.lead')}</p>
        <select
          className="report-month"
          aria-label={translate('privacyReport.month.picker')}
          value={month}
          onChange={(event) => setMonth(event.target.value)}
        >
          {months.map((key) => (
            <option key={key} value={key}>
              {monthLabel(key)}
            </option>
          ))}
        </select>
        {report.tiles.length === 0 ? (
          <p className="or-body report-empty">{translate('privacyReport.month.empty')}</p>
        ) : (
          <ul className="report-tiles">
            {report.tiles.map((tile) => (
              <Tile key={tile.id} tile={tile} />
            ))}
          </ul>
        )}
        <ReportCard title={translate('privacyReport.card.search')} lines={report.search} />
        {report.dropped && <p className="or-note">{translate('privacyReport.month.dropped')}</p>}
        <p className="or-note">{translate('privacyReport.month.since', { date: startDate(ledger?.startedDay) })}</p>
        {asking ? (
          <DialogFrame
            className="report-confirm"
            role="alertdialog"
            labelledBy="report-reset-title"
            describedBy="report-reset-body"
            modal={false}
            onEscape={() => setAsking(false)}
          >
            <h3 id="report-reset-title" className="report-section-title">
              {translate('privacyReport.month.resetTitle')}
            </h3>
            <p id="report-reset-body" className="or-body">
              {translate('privacyReport.month.resetBody')}
            </p>
            <DialogActions
              cancel={{ label: translate('common.cancel'), onClick: () => setAsking(false) }}
              confirm={{
                label: translate('privacyReport.month.resetConfirm'),
                tone: 'danger',
                onClick: () => {
                  source.reset();
                  setLedger(source.peek());
                  setAsking(false);
                },
              }}
            />
          </DialogFrame>
        ) : (
          <div className="or-actions">
            <button type="button" className="ghost" onClick={() => setAsking(true)}>
              {translate('privacyReport.month.reset')}
            </button>
            <button type="button" className="ghost" onClick={onExplain}>
              {translate('privacyReport.howToRead')}
            </button>
            <button type="button" className="or-go" onClick={onClose}>
              {translate('common.close')}
            </button>
          </div>
        )}
      </DialogFrame>
    </div>
  );
}
