// The audit trail of owner actions, newest first.
import { useEffect, useState } from 'react';
import { auditLabel, EMPTY, fullDate, isBadResult, relativeTime, resultText } from './ops_format';
import { opsRequest } from './ops_request';
import { Chip } from './ops_ui';

interface AuditRow {
  ts?: number | string;
  action?: string;
  actor?: string;
  target?: string;
  result?: string;
}

export function OpsAudit() {
  const [rows, setRows] = useState<AuditRow[] | null>(null);
  const [message, setMessage] = useState('');
  const [utc, setUtc] = useState(false);
  useEffect(() => {
    let live = true;
    void opsRequest<{ rows?: unknown }>('/ops/audit.json', { query: { limit: 200 } }).then((result) => {
      if (!live) return;
      if (result.ok) setRows(Array.isArray(result.data.rows) ? (result.data.rows as AuditRow[]) : []);
      else setMessage(result.message);
    });
    return () => {
      live = false;
    };
  }, []);
  return (
    <section className="ops-page">
      <h1>Audit</h1>
      <p className="ops-sub">
        Owner actions, newest first. Targets are ids; no emails, prompts, answers or codes are kept here.
      </p>
      <label className="ops-inline">
        <input type="checkbox" checked={utc} onChange={(event) => setUtc(event.target.checked)} /> Times in UTC
      </label>
      {message ? <p className="ops-error">{message}</p> : null}
      {rows === null && !message ? <p className="ops-muted">Loading…</p> : null}
      {rows !== null && rows.length === 0 ? (
        <p className="ops-muted">Owner actions appear here once you take them.</p>
      ) : null}
      {rows !== null && rows.length > 0 ? (
        <table className="ops-table">
          <thead>
            <tr>
              <th>When</th>
              <th>Action</th>
              <th>Target</th>
              <th>Result</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row, index) => (
              <tr key={index}>
                <td>{utc ? `${fullDate(row.ts, 'UTC')} UTC` : relativeTime(row.ts)}</td>
                <td title={`${row.action ?? ''} · ${row.actor ?? ''}`}>{auditLabel(String(row.action ?? ''))}</td>
                <td>{row.target ? String(row.target) : EMPTY}</td>
                <td>
                  <Chip tone={isBadResult(row.result) ? 'bad' : 'neutral'}>{resultText(row.result)}</Chip>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </section>
  );
}
