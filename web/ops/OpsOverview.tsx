// The console's overview: what needs the owner now, three tiles and the recent activity.
import { useEffect, useState } from 'react';
import { OPS_PAGE_TABLE } from '../shell/ops_pages';
import { auditLabel, isBadResult, relativeTime, resultText, seconds, speedTone } from './ops_format';
import { opsRequest } from './ops_request';
import { Chip, OpsLink, Skeleton } from './ops_ui';

export interface Overview {
  applicants?: {
    new?: number;
    oldest_new_at?: number | string | null;
    not_emailed?: number;
    cap?: number;
    places_taken?: number;
    total?: number;
  };
  users?: { active?: number; invited?: number; expired?: number; expiring_soon?: number };
  speed?: { turns?: number; first_word_p50?: number | null; first_word_p95?: number | null };
  recent?: { ts?: number | string; action?: string; result?: string }[];
}

const n = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

export interface NeedItem {
  text: string;
  link: string;
  to: string;
}

export function needsAction(view: Overview, now = Date.now()): NeedItem[] {
  const items: NeedItem[] = [];
  const notEmailed = n(view.applicants?.not_emailed);
  if (notEmailed > 0) {
    items.push({
      text: `${notEmailed} ${plural(notEmailed, 'invitation was', 'invitations were')} not emailed`,
      link: 'Open',
      to: '/ops/survey',
    });
  }
  const fresh = n(view.applicants?.new);
  if (fresh > 0) {
    const oldest = view.applicants?.oldest_new_at;
    const oldestMs = typeof oldest === 'number' ? oldest * 1000 : typeof oldest === 'string' ? Date.parse(oldest) : NaN;
    const days = Number.isFinite(oldestMs) ? Math.floor((now - oldestMs) / 86_400_000) : 0;
    const waiting = days >= 1 ? ` · oldest waiting ${days} ${plural(days, 'day', 'days')}` : '';
    items.push({
      text: `${fresh} new beta ${plural(fresh, 'applicant', 'applicants')}${waiting}`,
      link: 'Review',
      to: '/ops/survey',
    });
  }
  const ending = n(view.users?.expiring_soon);
  if (ending > 0) {
    items.push({
      text: `${ending} ${plural(ending, 'invite ends', 'invites end')} in the next 3 days`,
      link: 'Resend',
      to: '/ops/users',
    });
  }
  return items;
}

export function OpsOverview() {
  const [view, setView] = useState<Overview | null>(null);
  const [message, setMessage] = useState('');
  useEffect(() => {
    let live = true;
    void opsRequest<Overview>('/ops/overview.json').then((result) => {
      if (!live) return;
      if (result.ok) setView(result.data && typeof result.data === 'object' ? result.data : {});
      else setMessage(result.message);
    });
    return () => {
      live = false;
    };
  }, []);

  if (!view) {
    return <section className="ops-page">{message ? <p className="ops-error">{message}</p> : <Skeleton />}</section>;
  }
  const items = needsAction(view);
  const speed = view.speed ?? {};
  const turns = n(speed.turns);
  const p95 = typeof speed.first_word_p95 === 'number' ? speed.first_word_p95 : null;
  const taken = n(view.applicants?.places_taken);
  const cap = n(view.applicants?.cap) || 100;
  const recent = Array.isArray(view.recent) ? view.recent : [];
  const later = OPS_PAGE_TABLE.filter((page) => !page.ready).map((page) => page.label);
  return (
    <section className="ops-page">
      <h1>Overview</h1>
      <p className="ops-sub">
        {items.length === 0
          ? 'Nothing needs you right now.'
          : `${items.length} ${plural(items.length, 'thing needs', 'things need')} you.`}
      </p>
      {items.length > 0 ? (
        <ul className="ops-needs">
          {items.map((item) => (
            <li key={item.text}>
              <span>{item.text}</span> <OpsLink to={item.to}>{item.link}</OpsLink>
            </li>
          ))}
        </ul>
      ) : null}
      <div className="ops-tiles">
        <article className="ops-tile">
          <h2>Speed, last hour</h2>
          {turns > 0 ? (
            <>
              <p>{`First word p50 ${n(speed.first_word_p50)} ms`}</p>
              <Chip tone={speedTone(turns, p95)}>{`p95 ${seconds(p95)}`}</Chip>
              <p className="ops-muted">{`${turns} ${plural(turns, 'turn', 'turns')}`}</p>
            </>
          ) : (
            <p className="ops-muted">No turns in the last hour.</p>
          )}
        </article>
        <article className="ops-tile">
          <h2>Beta places</h2>
          <p>{`${taken} / ${cap} taken`}</p>
          <div className="ops-bar-track" aria-hidden="true">
            <div className="ops-bar-fill" style={{ width: `${Math.min(100, (taken / cap) * 100)}%` }} />
          </div>
          <p className="ops-muted">{`${n(view.applicants?.total)} applications`}</p>
        </article>
        <article className="ops-tile">
          <h2>Test users</h2>
          <p>{`${n(view.users?.active)} active`}</p>
          <p className="ops-muted">{`${n(view.users?.invited)} invited, ${n(view.users?.expired)} expired`}</p>
        </article>
      </div>
      <h2>Recent activity</h2>
      {recent.length === 0 ? (
        <p className="ops-muted">No owner actions yet.</p>
      ) : (
        <ul className="ops-recent">
          {recent.map((entry, index) => (
            <li key={index}>
              <span className="ops-muted">{relativeTime(entry.ts)}</span> {auditLabel(String(entry.action ?? ''))}{' '}
              {isBadResult(entry.result) ? <Chip tone="bad">{resultText(entry.result)}</Chip> : null}
            </li>
          ))}
        </ul>
      )}
      <OpsLink to="/ops/audit">All audit →</OpsLink>
      {later.length > 0 ? <p className="ops-muted">{`Coming: ${later.join(', ')}.`}</p> : null}
    </section>
  );
}
