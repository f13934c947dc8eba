// The owner's console: the owner gate, the frame (bar, side navigation, global search) and the page.
import { useCallback, useEffect, useRef, useState } from 'react';
import { getAccountEmail } from '../account/session_gate';
import { BrandMark } from '../widgets/BrandMark';
import { OPS_GROUPS, OPS_PAGE_TABLE, opsPage } from '../shell/ops_pages';
import { navigateTo } from '../shell/routes';
import { createLatest } from './ops_feed';
import { browserZone, speedTone, statusTone, statusWord, type Tone } from './ops_format';
import { opsRequest, ownerDenialText, type OpsResult } from './ops_request';
import { readApplications, type Application } from './ops_survey';
import { Chip, OpsLink, opsHref, Skeleton, isField } from './ops_ui';
import { OpsAudit } from './OpsAudit';
import { OpsOverview, type Overview } from './OpsOverview';
import { OpsSpeed } from './OpsSpeed';
import { OpsSurvey } from './OpsSurvey';
import { OpsUsers, type TestUser } from './OpsUsers';
import './ops.css';

export interface GateFailure {
  status: number;
  message: string;
}

export function gateTitle(status: number): string {
  if (status === 401) return 'Sign in to the owner dashboard';
  if (status === 403) return 'This is the owner dashboard';
  return "Can't reach the Orvane API";
}

/** The gate's message for a failed owner check. */
export async function gateFailure(result: { status: number; message: string }): Promise<GateFailure> {
  if (result.status === 401 || result.status === 403) {
    const email = result.status === 403 ? await getAccountEmail() : '';
    return { status: result.status, message: ownerDenialText(result.status, email) };
  }
  if (result.status === 0)
    return { status: 0, message: 'The API could not be reached. Check the connection and try again.' };
  return { status: result.status, message: `The API answered ${result.status}. Try again in a moment.` };
}

export function OpsGate({ failure, onRetry }: { failure: GateFailure; onRetry: () => void }) {
  const { status, message } = failure;
  const here = globalThis.location?.pathname ?? '/ops';
  return (
    <div className="ops-gate-page">
      <header className="ops-gate-head">
        <a href="/" aria-label="Orvane">
          <BrandMark size="rail" />
        </a>
      </header>
      <section className="ops-gate" role="alert">
        <h1>{gateTitle(status)}</h1>
        <p>{status === 401 ? "You're not signed in as the owner on this browser." : message}</p>
        {status !== 401 && status !== 403 ? <p>Nothing has changed.</p> : null}
        <div className="ops-actions">
          {status === 401 ? (
            <a className="ops-primary" href={`/app?next=${encodeURIComponent(here)}`}>
              Sign in
            </a>
          ) : null}
          {status === 403 ? <a href="/app">Open Orvane to switch account</a> : null}
          <button type="button" onClick={onRetry}>
            Try again
          </button>
        </div>
      </section>
    </div>
  );
}

interface Hit {
  key: string;
  label: string;
  sub: string;
  status: string;
  href: string;
}

export function searchHits(text: string, users: readonly TestUser[], applications: readonly Application[]): Hit[] {
  const needle = text.trim().toLowerCase();
  if (needle.length < 2) return [];
  const userHits: Hit[] = users
    .filter((u) => u.email.toLowerCase().includes(needle) || (u.name ?? '').toLowerCase().includes(needle))
    .map((u) => ({
      key: `u-${u.id}`,
      label: u.name || u.email,
      sub: u.email ? `Test user · ${u.email}` : 'Test user',
      status: u.status,
      href: opsHref('/ops/users', { q: u.email, open: u.id }),
    }));
  const applicationHits: Hit[] = applications
    .filter((a) => a.email.toLowerCase().includes(needle))
    .map((a) => ({
      key: `a-${a.id}`,
      label: a.email,
      sub: `Beta application · score ${a.score}`,
      status: a.status,
      href: opsHref('/ops/survey', { open: a.id }),
    }));
  return [...userHits, ...applicationHits].slice(0, 8);
}

function GlobalSearch() {
  const [text, setText] = useState('');
  const [open, setOpen] = useState(false);
  const [users, setUsers] = useState<TestUser[]>([]);
  const [applications, setApplications] = useState<Application[] | null>(null);
  const [active, setActive] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const latest = useRef(createLatest());

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === '/' && !isField(event.target) && !event.ctrlKey && !event.metaKey && !event.altKey) {
        event.preventDefault();
        input.current?.focus();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  useEffect(() => {
    if (text.trim().length < 2) return undefined;
    const timer = setTimeout(() => {
      const ticket = latest.current.begin();
      void opsRequest<{ users?: TestUser[] }>('/ops/users.json', { query: { q: text.trim(), page: 1 } }).then((r) => {
        if (latest.current.isLatest(ticket) && r.ok) setUsers(Array.isArray(r.data.users) ? r.data.users : []);
      });
    }, 250);
    return () => clearTimeout(timer);
  }, [text]);

  const loadApplications = () => {
    if (applications !== null) return;
    setApplications([]);
    void opsRequest('/ops/survey.json').then((r) => {
      if (r.ok) setApplications(readApplications(r.data).rows);
    });
  };

  const hits = searchHits(text, users, applications ?? []);
  const go = (hit: Hit) => {
    setOpen(false);
    navigateTo(hit.href);
  };

  return (
    <div className="ops-search">
      <input
        ref={input}
        type="search"
        aria-label="Search applicants and test users"
        placeholder="Search  /"
        value={text}
        onFocus={() => {
          loadApplications();
          setOpen(true);
        }}
        onChange={(event) => {
          setText(event.target.value);
          setActive(0);
          setOpen(true);
        }}
        onKeyDown={(event) => {
          if (event.key === 'Escape') setOpen(false);
          else if (event.key === 'ArrowDown') setActive((i) => Math.min(i + 1, Math.max(0, hits.length - 1)));
          else if (event.key === 'ArrowUp') setActive((i) => Math.max(0, i - 1));
          else if (event.key === 'Enter' && hits[active]) go(hits[active]);
          else return;
          event.preventDefault();
        }}
      />
      {open && text.trim().length >= 2 ? (
        <ul className="ops-search-hits" role="listbox">
          {hits.length === 0 ? <li className="ops-muted">No applicant or test user matches.</li> : null}
          {hits.map((hit, index) => (
            <li key={hit.key} role="option" aria-selected={index === active}>
              <button type="button" onMouseDown={(event) => event.preventDefault()} onClick={() => go(hit)}>
                <span>{hit.label}</span>
                <span className="ops-muted">{hit.sub}</span>
                <Chip tone={statusTone(hit.status)}>{statusWord(hit.status)}</Chip>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

function SideNav({ path, overview }: { path: string; overview: Overview | null }) {
  const newCount = overview?.applicants?.new;
  const tone: Tone = speedTone(overview?.speed?.turns ?? 0, overview?.speed?.first_word_p95);
  return (
    <nav className="ops-side" aria-label="Owner dashboard">
      {OPS_GROUPS.map((group) => {
        const pages = OPS_PAGE_TABLE.filter((page) => page.group === group.id);
        if (pages.length === 0) return null;
        return (
          <div key={group.id} className="ops-side-group">
            {group.label ? <h2>{group.label}</h2> : null}
            <ul>
              {pages.map((page) => (
                <li key={page.path}>
                  {page.ready ? (
                    <a
                      href={page.path}
                      aria-current={page.path === path ? 'page' : undefined}
                      onClick={(event) => {
                        event.preventDefault();
                        navigateTo(page.path);
                      }}
                    >
                      {page.label}
                      {page.path === '/ops/survey' && typeof newCount === 'number' && newCount > 0 ? (
                        <span className="ops-badge">{newCount}</span>
                      ) : null}
                      {page.path === '/ops/speed' && overview ? (
                        <span className={`ops-dot ops-tone-${tone}`} aria-hidden="true" />
                      ) : null}
                    </a>
                  ) : (
                    <span className="ops-muted">
                      {page.label} <small>Later</small>
                    </span>
                  )}
                </li>
              ))}
            </ul>
          </div>
        );
      })}
      <p className="ops-side-note">{`Owner only. Every action is written to the audit trail. Times in ${browserZone()}.`}</p>
    </nav>
  );
}

function NotReady({ path }: { path: string }) {
  const page = opsPage(path);
  return (
    <section className="ops-page">
      <h1>{page.label}</h1>
      <p>{`Not built yet. ${page.blurb} This address is kept for it.`}</p>
      <OpsLink to="/ops">Back to Overview</OpsLink>
    </section>
  );
}

function Page({ path, onDenied }: { path: string; onDenied: (r: OpsResult) => void }) {
  switch (path) {
    case '/ops/survey':
      return <OpsSurvey onDenied={onDenied} />;
    case '/ops/users':
      return <OpsUsers />;
    case '/ops/speed':
      return <OpsSpeed onDenied={onDenied} />;
    case '/ops/audit':
      return <OpsAudit />;
    case '/ops':
      return <OpsOverview />;
    default:
      return <NotReady path={path} />;
  }
}

export function OpsConsole({ path }: { path: string }) {
  const page = opsPage(path);
  const [owner, setOwner] = useState<string | null>(null);
  const [failure, setFailure] = useState<GateFailure | null>(null);
  const [overview, setOverview] = useState<Overview | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    const before = document.title;
    document.title = `${page.label} · Orvane Ops`;
    return () => {
      document.title = before;
    };
  }, [page.label]);

  useEffect(() => {
    let live = true;
    setOwner(null);
    setFailure(null);
    void opsRequest<{ owner?: unknown }>('/ops/session.json').then(async (result) => {
      if (!live) return;
      if (result.ok) {
        setOwner(typeof result.data.owner === 'string' ? result.data.owner : '');
        const view = await opsRequest<Overview>('/ops/overview.json');
        if (live && view.ok) setOverview(view.data);
        return;
      }
      const shown = await gateFailure(result);
      if (live) setFailure(shown);
    });
    return () => {
      live = false;
    };
  }, [attempt]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  const onDenied = useCallback((result: OpsResult) => {
    if (!result.ok) void gateFailure(result).then(setFailure);
  }, []);

  if (failure) return <OpsGate failure={failure} onRetry={retry} />;
  if (owner === null) return <Skeleton />;
  const readyPages = OPS_PAGE_TABLE.filter((p) => p.ready);
  return (
    <div className="ops">
      <header className="ops-bar">
        <OpsLink to="/ops" className="ops-brand">
          Orvane · Ops
        </OpsLink>
        <select
          className="ops-menu"
          aria-label="Section"
          value={page.path}
          onChange={(event) => navigateTo(event.target.value)}
        >
          {OPS_GROUPS.map((group) => {
            const pages = readyPages.filter((p) => p.group === group.id);
            if (pages.length === 0) return null;
            const options = pages.map((p) => (
              <option key={p.path} value={p.path}>
                {p.label}
              </option>
            ));
            return group.label ? (
              <optgroup key={group.id} label={group.label}>
                {options}
              </optgroup>
            ) : (
              options
            );
          })}
        </select>
        <GlobalSearch />
        <span className="ops-owner">{owner}</span>
        <OpsLink to="/app" className="ops-open-app">
          Open app ↗
        </OpsLink>
      </header>
      <div className="ops-body">
        <SideNav path={page.path} overview={overview} />
        <main className="ops-main">
          <Page path={page.path} onDenied={onDenied} />
        </main>
      </div>
    </div>
  );
}

export default OpsConsole;
