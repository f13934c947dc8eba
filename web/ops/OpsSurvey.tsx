// Beta applicants: places, tabs, filters, the sorted table and the open application.
import { useCallback, useEffect, useRef, useState } from 'react';
import { cutAtCodePoint } from '../lib/code_points';
import { saveBlobDownload } from '../shell/files';
import { betaAnswerLabel } from '../site/beta';
import { BETA_CONFIG } from '../site/beta_config';
import { createLatest } from './ops_feed';
import { EMPTY, fullDate, relativeTime, statusTone, statusWord } from './ops_format';
import { opsRequest, opsSegment, type OpsResult } from './ops_request';
import {
  approveState,
  declineEnabled,
  DEFAULT_SORT,
  drawerKeyAction,
  filterApplications,
  FULL_TEXT,
  invitationText,
  nextNewId,
  nextSort,
  NO_FILTER,
  places as placesOf,
  readApplications,
  sortApplications,
  sourceOf,
  type Application,
  type ApplicationStatus,
  type SortKey,
  type SurveyCounts,
  type SurveyFilter,
} from './ops_survey';
import { Chip, Drawer, isField, Toasts, useToasts, usePageQuery } from './ops_ui';

const TABS: readonly { id: ApplicationStatus | 'all'; label: string }[] = [
  { id: 'new', label: 'New' },
  { id: 'approved', label: 'Approved' },
  { id: 'invited', label: 'Invited' },
  { id: 'declined', label: 'Declined' },
  { id: 'all', label: 'All' },
];

const INVITE_OUTCOMES: Record<string, string> = {
  emailed: 'Invite emailed.',
  not_emailed: 'Invite not emailed.',
  already: 'Already invited.',
  pending: 'Invite pending.',
  active: 'Has an account.',
  revoked: 'Invite revoked.',
};

/** The invitation outcome after the e-mail in the Approve toast: no final full stop, lower case. */
export function approvedToast(email: string, invite: unknown): string {
  const state = invite && typeof invite === 'object' ? (invite as { state?: unknown }).state : undefined;
  const outcome = typeof state === 'string' ? INVITE_OUTCOMES[state] : undefined;
  return outcome ? `Approved ${email} · ${outcome.replace(/\.$/, '').toLowerCase()}.` : `Approved ${email}.`;
}

const question = (id: string) => BETA_CONFIG.questions.find((q) => q.id === id);
const optionsOf = (id: string) => question(id)?.options ?? [];

function Notes({ row, onSaved }: { row: Application; onSaved: () => void }) {
  const [text, setText] = useState(row.notes ?? '');
  const [state, setState] = useState<'' | 'saving' | 'saved' | 'failed'>('');
  const editing = useRef(false);
  useEffect(() => {
    // A reload never overwrites the box while it is being edited.
    if (!editing.current) setText(row.notes ?? '');
  }, [row.notes]);
  const save = async () => {
    if (text === (row.notes ?? '')) {
      editing.current = false;
      return;
    }
    setState('saving');
    const result = await opsRequest(`/ops/survey/${opsSegment(row.id)}/notes`, {
      method: 'POST',
      body: { notes: text },
    });
    setState(result.ok ? 'saved' : 'failed');
    // Unsaved text stays in the box until it is saved or the application closes.
    if (result.ok) {
      editing.current = false;
      onSaved();
    }
  };
  return (
    <label className="ops-notes">
      <span>Notes (owner only)</span>
      <textarea
        maxLength={2000}
        value={text}
        onFocus={() => (editing.current = true)}
        onChange={(event) => setText(cutAtCodePoint(event.target.value, 2000))}
        onBlur={() => void save()}
      />
      <span className="ops-muted">
        {state === 'saving'
          ? 'Saving…'
          : state === 'saved'
            ? 'Saved'
            : state === 'failed'
              ? 'Not saved'
              : 'Saves when you leave the box.'}
      </span>
    </label>
  );
}

export function OpsSurvey({ onDenied }: { onDenied: (result: OpsResult) => void }) {
  const openQuery = usePageQuery('open');
  const openFromQuery = /^\d+$/.test(openQuery) ? Number(openQuery) : null;
  const [rows, setRows] = useState<Application[] | null>(null);
  const [counts, setCounts] = useState<SurveyCounts>({});
  const [message, setMessage] = useState('');
  const [filter, setFilter] = useState<SurveyFilter>({ ...NO_FILTER, tab: openFromQuery === null ? 'new' : 'all' });
  const [sort, setSort] = useState(DEFAULT_SORT);
  const [openId, setOpenId] = useState<number | null>(openFromQuery);
  const [busy, setBusy] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const { toasts, show, dismiss } = useToasts();
  const latest = useRef(createLatest());
  const loadedOnce = useRef(false);
  const denied = useRef(onDenied);
  denied.current = onDenied;

  const load = useCallback(async () => {
    const ticket = latest.current.begin();
    const result = await opsRequest('/ops/survey.json');
    if (!latest.current.isLatest(ticket)) return;
    if (result.ok) {
      const read = readApplications(result.data);
      loadedOnce.current = true;
      setRows(read.rows);
      setCounts(read.counts);
      setMessage('');
    } else if (result.status === 401 || result.status === 403 || !loadedOnce.current) {
      denied.current(result);
    } else {
      setMessage(result.message);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  useEffect(() => {
    if (openFromQuery !== null) {
      setOpenId(openFromQuery);
      setFilter((f) => ({ ...f, tab: 'all' }));
    }
  }, [openFromQuery]);

  const all = rows ?? [];
  const placesNow = placesOf(counts);
  const list = sortApplications(filterApplications(all, filter), sort);
  const open = all.find((row) => row.id === openId) ?? null;

  const act = async (
    row: Application,
    request: () => Promise<OpsResult>,
    done: (result: Extract<OpsResult, { ok: true }>) => void,
  ) => {
    setBusy(true);
    const result = await request();
    setBusy(false);
    if (result.ok) done(result);
    else show({ text: result.message || 'That did not work.', bad: true });
    void load();
  };

  const setStatus = (row: Application, status: ApplicationStatus) =>
    opsRequest<{ invite?: unknown }>(`/ops/survey/${opsSegment(row.id)}/status`, { method: 'POST', body: { status } });

  const undo = (row: Application) => () =>
    void act(
      row,
      () => setStatus(row, 'new'),
      () => {
        setOpenId(row.id);
        show({ text: `${row.email} is back to New.` });
      },
    );

  const approve = (row: Application) =>
    act(
      row,
      () => setStatus(row, 'approved'),
      (result) => {
        const invite = (result.data as { invite?: unknown } | undefined)?.invite;
        show({ text: approvedToast(row.email, invite), action: { label: 'Undo', run: undo(row) } });
        setOpenId(nextNewId(list, row.id));
      },
    );

  const decline = (row: Application) =>
    act(
      row,
      () => setStatus(row, 'declined'),
      () => {
        show({ text: `Declined ${row.email}.`, action: { label: 'Undo', run: undo(row) } });
        setOpenId(nextNewId(list, row.id));
      },
    );

  const move = (step: 1 | -1) => {
    if (!open) return;
    const at = list.findIndex((row) => row.id === open.id);
    const next = list[at + step];
    if (next) setOpenId(next.id);
  };

  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      const action = drawerKeyAction(event, { inField: isField(event.target), busy, row: open, places: placesNow });
      if (!action) return;
      event.preventDefault();
      if (action === 'next') move(1);
      else if (action === 'previous') move(-1);
      else if (action === 'approve') void approve(open);
      else void decline(open);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  });

  const exportCsv = async () => {
    const result = await opsRequest<Blob>('/ops/survey.csv', { blob: true });
    if (!result.ok) {
      show({ text: result.message, bad: true });
      return;
    }
    try {
      await saveBlobDownload(result.data, 'orvane-beta-applications.csv');
      show({ text: 'Saved orvane-beta-applications.csv to Downloads.' });
    } catch {
      show({ text: 'Could not download the export.', bad: true });
    }
  };

  if (rows === null) {
    return (
      <section className="ops-page">
        {message ? <p className="ops-error">{message}</p> : <p className="ops-muted">Loading…</p>}
      </section>
    );
  }

  const byStatus = counts.by_status ?? {};
  const tabCount = (id: ApplicationStatus | 'all') =>
    id === 'all' ? all.length : (byStatus[id] ?? all.filter((row) => row.status === id).length);
  const sources = [...new Set(all.map(sourceOf))].sort();
  const sortButton = (key: SortKey, label: string) => (
    <th aria-sort={sort.key === key ? (sort.descending ? 'descending' : 'ascending') : undefined}>
      <button type="button" className="ops-sort" onClick={() => setSort((s) => nextSort(s, key))}>
        {label}
      </button>
    </th>
  );

  const position = open ? list.findIndex((row) => row.id === open.id) : -1;
  const approveNow = open ? approveState(open, placesNow, busy) : null;
  const placed = open && (open.status === 'approved' || open.status === 'invited');
  const inviteActions = open && placed && open.account?.status !== 'active' && !!open.invite_state;

  return (
    <section className="ops-page">
      <div className="ops-page-head">
        <div>
          <h1>Beta applicants</h1>
          <p className="ops-sub">Review each person; nobody is approved automatically.</p>
        </div>
        <button type="button" onClick={() => void exportCsv()}>
          Export CSV
        </button>
      </div>
      {message ? <p className="ops-error">{message}</p> : null}
      <p>
        {`${placesNow.taken} of ${placesNow.cap} places taken · ${placesNow.left} left`}{' '}
        <span className="ops-muted">Approved and invited count toward the Phase 1 cap.</span>
      </p>
      <div
        className="ops-bar-track"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={placesNow.cap}
        aria-valuenow={placesNow.taken}
      >
        <div className="ops-bar-fill" style={{ width: `${Math.min(100, (placesNow.taken / placesNow.cap) * 100)}%` }} />
      </div>
      <div className="ops-tabs" role="tablist">
        {TABS.map((tab) => (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={filter.tab === tab.id}
            onClick={() => setFilter((f) => ({ ...f, tab: tab.id }))}
          >
            {`${tab.label} ${tabCount(tab.id)}`}
          </button>
        ))}
      </div>
      <div className="ops-filters">
        <input
          type="search"
          aria-label="Search email, country or notes"
          placeholder="Search email, country or notes"
          value={filter.search}
          onChange={(e) => setFilter((f) => ({ ...f, search: e.target.value }))}
        />
        <select
          aria-label="Phone"
          value={filter.phone}
          onChange={(e) => setFilter((f) => ({ ...f, phone: e.target.value }))}
        >
          <option value="">Any phone</option>
          {optionsOf('phone').map((o) => (
            <option key={String(o.value)} value={String(o.value)}>
              {`${o.label} (${counts.by_phone?.[String(o.value)] ?? 0})`}
            </option>
          ))}
        </select>
        <select
          aria-label="Language"
          value={filter.language}
          onChange={(e) => setFilter((f) => ({ ...f, language: e.target.value }))}
        >
          <option value="">Any language</option>
          {optionsOf('language').map((o) => (
            <option key={String(o.value)} value={String(o.value)}>
              {o.label}
            </option>
          ))}
        </select>
        <select
          aria-label="Source"
          value={filter.source}
          onChange={(e) => setFilter((f) => ({ ...f, source: e.target.value }))}
        >
          <option value="">Any source</option>
          {sources.map((src) => (
            <option key={src} value={src}>
              {`${src} (${all.filter((row) => sourceOf(row) === src).length})`}
            </option>
          ))}
        </select>
        <label className="ops-inline">
          Score at least
          <input
            type="number"
            min={0}
            max={100}
            step={5}
            value={filter.minScore}
            onChange={(e) => setFilter((f) => ({ ...f, minScore: Number(e.target.value) || 0 }))}
          />
        </label>
        <button type="button" onClick={() => setFilter((f) => ({ ...NO_FILTER, tab: f.tab }))}>
          Clear
        </button>
      </div>
      <p className="ops-muted">{`${list.length} shown`}</p>
      {list.length === 0 ? (
        <p className="ops-muted">
          {all.length === 0
            ? 'No applications yet. They arrive from the public site’s /beta page.'
            : 'No applications match.'}
        </p>
      ) : (
        <table className="ops-table">
          <thead>
            <tr>
              {sortButton('score', 'Score')}
              {sortButton('status', 'Status')}
              <th>Email</th>
              <th>Phone</th>
              <th>Language</th>
              <th>Country</th>
              {sortButton('applied', 'Applied')}
              <th>Invite</th>
            </tr>
          </thead>
          <tbody>
            {list.map((row) => {
              const notEmailed = row.invite_state === 'not_emailed' && row.account?.status === 'invited';
              const invite = invitationText(row);
              return (
                <tr key={row.id} aria-selected={row.id === openId}>
                  <td>{row.score}</td>
                  <td>
                    <Chip tone={statusTone(row.status)}>{statusWord(row.status)}</Chip>
                  </td>
                  <td>
                    <button type="button" className="ops-link-btn" onClick={() => setOpenId(row.id)}>
                      {row.email}
                    </button>
                  </td>
                  <td>{betaAnswerLabel('phone', row.answers.phone) || EMPTY}</td>
                  <td>{betaAnswerLabel('language', row.answers.language) || EMPTY}</td>
                  <td>{betaAnswerLabel('country', row.answers.country) || EMPTY}</td>
                  <td>{relativeTime(row.created_at)}</td>
                  <td>{notEmailed ? <Chip tone="bad">Not emailed</Chip> : invite || EMPTY}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      {open && approveNow ? (
        <Drawer title={open.email} onClose={() => setOpenId(null)}>
          <p>
            <Chip tone={statusTone(open.status)}>{statusWord(open.status)}</Chip> {`Score ${open.score}`} ·{' '}
            {`applied ${relativeTime(open.created_at)}`}
          </p>
          <div className="ops-actions">
            <button
              type="button"
              className="ops-primary"
              disabled={!approveNow.enabled}
              onClick={() => void approve(open)}
            >
              Approve and invite
            </button>
            <button type="button" disabled={!declineEnabled(open, busy)} onClick={() => void decline(open)}>
              Decline
            </button>
            <div className="ops-more">
              <button
                type="button"
                aria-haspopup="menu"
                aria-expanded={menuOpen}
                onClick={() => setMenuOpen((v) => !v)}
              >
                ⋯
              </button>
              {menuOpen ? (
                <div className="ops-more-menu" role="menu">
                  {open.status !== 'invited' ? (
                    <button
                      type="button"
                      role="menuitem"
                      disabled={busy}
                      onClick={() => {
                        setMenuOpen(false);
                        void act(
                          open,
                          () => setStatus(open, 'invited'),
                          () => show({ text: `Marked ${open.email} invited.` }),
                        );
                      }}
                    >
                      Mark invited (no email)
                    </button>
                  ) : null}
                  {open.status !== 'new' ? (
                    <button
                      type="button"
                      role="menuitem"
                      disabled={busy}
                      onClick={() => {
                        setMenuOpen(false);
                        void act(
                          open,
                          () => setStatus(open, 'new'),
                          () => show({ text: `${open.email} is back to New.` }),
                        );
                      }}
                    >
                      Back to new
                    </button>
                  ) : null}
                  <button
                    type="button"
                    role="menuitem"
                    onClick={() => {
                      setMenuOpen(false);
                      void navigator.clipboard?.writeText(open.email).then(() => show({ text: 'Email copied.' }));
                    }}
                  >
                    Copy email
                  </button>
                  <button
                    type="button"
                    role="menuitem"
                    disabled={busy}
                    onClick={() => {
                      setMenuOpen(false);
                      const sure = globalThis.confirm(
                        `Delete the application from ${open.email}? The application and notes are removed, and an invite nobody accepted is revoked. This cannot be undone.`,
                      );
                      if (!sure) return;
                      void act(
                        open,
                        () => opsRequest(`/ops/survey/${opsSegment(open.id)}`, { method: 'DELETE' }),
                        () => {
                          show({ text: `Deleted ${open.email}.` });
                          setOpenId(null);
                        },
                      );
                    }}
                  >
                    Delete application
                  </button>
                </div>
              ) : null}
            </div>
          </div>
          {approveNow.full ? <p className="ops-warn">{FULL_TEXT}</p> : null}
          <p>{`Web invite: ${invitationText(open) || EMPTY}`}</p>
          {inviteActions ? (
            <div className="ops-actions">
              <button
                type="button"
                disabled={busy}
                onClick={() =>
                  void act(
                    open,
                    () => opsRequest(`/ops/survey/${opsSegment(open.id)}/invite/resend`, { method: 'POST', body: {} }),
                    () => show({ text: `New invite emailed to ${open.email}.` }),
                  )
                }
              >
                Resend invite
              </button>
              {open.account ? (
                <button
                  type="button"
                  disabled={busy}
                  onClick={() => {
                    if (!globalThis.confirm(`Revoke the invite for ${open.email}?`)) return;
                    void act(
                      open,
                      () =>
                        opsRequest(`/ops/survey/${opsSegment(open.id)}/invite/revoke`, { method: 'POST', body: {} }),
                      () => show({ text: `Invite for ${open.email} revoked.` }),
                    );
                  }}
                >
                  Revoke invite
                </button>
              ) : null}
            </div>
          ) : null}
          <dl className="ops-answers">
            {BETA_CONFIG.questions.map((q) => (
              <div key={q.id}>
                <dt>{q.label}</dt>
                <dd>{betaAnswerLabel(q.id, open.answers[q.id]) || EMPTY}</dd>
              </div>
            ))}
          </dl>
          <p className="ops-muted">
            {`Applied ${fullDate(open.created_at)}`}
            {open.updated_at && open.updated_at !== open.created_at ? ` · updated ${fullDate(open.updated_at)}` : ''}
            {open.approved_at ? ` · approved ${fullDate(open.approved_at)}` : ''}
            {` · source ${open.src || 'none'}`}
            {open.terms_accepted_at
              ? ` · Beta Terms ${open.terms_version ?? ''} accepted ${fullDate(open.terms_accepted_at)}`
              : ''}
          </p>
          <Notes key={open.id} row={open} onSaved={() => void load()} />
          <footer className="ops-drawer-foot">
            <button type="button" disabled={position <= 0} onClick={() => move(-1)}>
              ‹ Prev
            </button>
            <span>{position >= 0 ? `${position + 1} of ${list.length}` : EMPTY}</span>
            <button type="button" disabled={position < 0 || position >= list.length - 1} onClick={() => move(1)}>
              Next ›
            </button>
          </footer>
        </Drawer>
      ) : null}
      <Toasts toasts={toasts} dismiss={dismiss} />
    </section>
  );
}
