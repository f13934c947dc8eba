// Pieces the two report screens share: a line with its per-type list, a titled card of lines,
// and the local date of the ledger's start.
import { formatDate, translate } from '../i18n/index';
import { dateOfDay, reportTypeKey, type ReportLine, type TypeCount } from '../kloak/index';

export function typeText(types: readonly TypeCount[]): string {
  return types.map(({ type, count }) => `${translate(reportTypeKey(type))} ${count}`).join(' · ');
}

export function lineText(line: ReportLine): string {
  return line.count === undefined ? translate(line.key) : translate(line.key, { count: line.count });
}

export function ReportCard({ title, lines }: { title: string; lines: readonly ReportLine[] }) {
  if (lines.length === 0) return null;
  return (
    <section className="report-section set-card">
      <h3 className="report-section-title">{title}</h3>
      <ul className="report-lines">
        {lines.map((line) => (
          <li key={line.key} className="report-line" data-key={line.key}>
            {lineText(line)}
            {line.types && line.types.length > 0 && <span className="report-types">{typeText(line.types)}</span>}
          </li>
        ))}
      </ul>
    </section>
  );
}

export function startDate(day: number | undefined): string {
  const date = dateOfDay(day ?? 0);
  return formatDate(date.toISOString(), { year: 'numeric', month: 'long', day: 'numeric' });
}
