// Test users: search, pages, invitations and their Macs.
import { useCallback, useEffect, useRef, useState } from 'react';
import { cutAtCodePoint } from '../lib/code_points';
import { createLatest } from './ops_feed';
import { EMPTY, fullDate, relativeTime, shortDate, statusTone, statusWord } from './ops_format';
import { opsRequest, opsSegment } from './ops_request';
import { Chip, Drawer, Toasts, usePageQuery, useToasts } from './ops_ui';

export interface TestUser {
  id: string;
  name?: string;
  email: string;
  status: 'invited' | 'expired' | 'active';
  mac_devices?: number;
  created_at?: number | string;
  accepted_at?: number | string | null;
  invite_expires?: number | string | null;
}

interface UsersAnswer {
  users?: TestUser[];
  total?: number;
  page?: number;
  pages?: number;
  page_size?: number;
  mac_device_cap?: number;
}

interface Mac {
  id: string;
  name?: string;
  createdAt?: number | string;
  lastUsedAt?: number | string;
}

export function inviteReplyText(state: unknown, email: string): string {
  switch (state) {
    case 'emailed':
      return `Invite emailed to ${email}.`;
    case 'active':
      return 'That email already has an account.';
    case 'revoked':
      return 'Invite revoked.';
    default:
      return `No email went out to ${email}. Send the invite again later.`;
  }
}

function UserDrawer({
  user,
  cap,
  onClose,
  onChanged,
  resend,
  revoke,
}: {
  user: TestUser;
  cap: number;
  onClose: () => void;
  onChanged: () => void;
  resend: (user: TestUser) => void;
  revoke: (user: TestUser) => void;
}) {
  const [macs, setMacs] = useState<Mac[] | null>(null);
  const [macCap, setMacCap] = useState(cap);
  const [message, setMessage] = useState('');
  useEffect(() => {
    if (user.status !== 'active') return;
    void opsRequest<{ devices?: Mac[]; cap?: number }>(`/ops/users/${opsSegment(user.id)}/devices`).then((r) => {
      if (r.ok) {
        setMacs(Array.isArray(r.data.devices) ? r.data.devices : []);
        if (typeof r.data.cap === 'number') setMacCap(r.data.cap);
      } else setMessage(r.message);
    });
  }, [user.id, user.status]);
  const signOut = async (mac: Mac) => {
    const name = mac.name || 'this Mac';
    if (!globalThis.confirm(`Sign out ${name}? It loses access now; they can sign in again from the browser.`)) return;
    const r = await opsRequest<{ devices?: Mac[] }>(`/ops/users/${opsSegment(user.id)}/devices/${opsSegment(mac.id)}`, {
      method: 'DELETE',
    });
    if (r.ok) {
      setMacs(Array.isArray(r.data.devices) ? r.data.devices : []);
      onChanged();
    } else setMessage(r.message);
  };
  return (
    <Drawer title={user.name || user.email} onClose={onClose}>
      <p>
        <Chip tone={statusTone(user.status)}>{statusWord(user.status)}</Chip> {user.email}
      </p>
      <p className="ops-muted">
        {`Added ${fullDate(user.created_at)}`}
        {user.accepted_at ? ` · Accepted ${fullDate(user.accepted_at)}` : ''}
        {user.invite_expires ? ` · Invite ends ${fullDate(user.invite_expires)}` : ''}
      </p>
      {user.status !== 'active' ? (
        <div className="ops-actions">
          <button type="button" onClick={() => resend(user)}>
            Resend invite
          </button>
          {user.status === 'invited' ? (
            <button type="button" onClick={() => revoke(user)}>
              Revoke invite
            </button>
          ) : null}
        </div>
      ) : null}
      {message ? <p className="ops-error">{message}</p> : null}
      {user.status === 'active' && macs !== null ? (
        macs.length === 0 ? (
          <p className="ops-muted">No Macs signed in.</p>
        ) : (
          <>
            <p>{`${macs.length} of ${macCap} Macs`}</p>
            <ul className="ops-macs">
              {macs.map((mac) => (
                <li key={mac.id}>
                  {`${mac.name || EMPTY} · added ${shortDate(mac.createdAt)} · last used ${relativeTime(mac.lastUsedAt)}`}{' '}
                  <button type="button" onClick={() => void signOut(mac)}>
                    Sign out
                  </button>
                </li>
              ))}
            </ul>
          </>
        )
      ) : null}
    </Drawer>
  );
}

function InviteDrawer({ onClose, onSent }: { onClose: () => void; onSent: (text: string) => void }) {
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);
  const send = async () => {
    setBusy(true);
    setMessage('');
    const r = await opsRequest<{ state?: unknown }>('/ops/users/invite', {
      method: 'POST',
      body: { name: name.trim(), email: email.trim() },
    });
    setBusy(false);
    if (r.ok) onSent(inviteReplyText(r.data.state, email.trim()));
    else setMessage(r.message);
  };
  return (
    <Drawer title="Invite a test user" onClose={onClose}>
      <form
        className="ops-form"
        onSubmit={(event) => {
          event.preventDefault();
          void send();
        }}
      >
        <label>
          Name
          <input maxLength={120} value={name} onChange={(e) => setName(cutAtCodePoint(e.target.value, 120))} />
        </label>
        <label>
          Email
          <input
            type="email"
            maxLength={200}
            value={email}
            onChange={(e) => setEmail(cutAtCodePoint(e.target.value, 200))}
          />
        </label>
        {message ? <p className="ops-error">{message}</p> : null}
        <button type="submit" className="ops-primary" disabled={busy || !name.trim() || !email.trim()}>
          Send invite
        </button>
      </form>
    </Drawer>
  );
}

export function OpsUsers() {
  const startQuery = usePageQuery('q');
  const openQuery = usePageQuery('open');
  const [search, setSearch] = useState(startQuery);
  const [query, setQuery] = useState(startQuery);
  const [page, setPage] = useState(1);
  const [answer, setAnswer] = useState<UsersAnswer | null>(null);
  const [message, setMessage] = useState('');
  const [openId, setOpenId] = useState(openQuery);
  const [inviting, setInviting] = useState(false);
  const [menuFor, setMenuFor] = useState('');
  const { toasts, show, dismiss } = useToasts();
  const latest = useRef(createLatest());

  useEffect(() => {
    setSearch(startQuery);
    setQuery(startQuery);
    setOpenId(openQuery);
  }, [startQuery, openQuery]);

  useEffect(() => {
    const timer = setTimeout(() => {
      if (search !== query) {
        setQuery(search);
        setPage(1);
      }
    }, 250);
    return () => clearTimeout(timer);
  }, [search, query]);

  const load = useCallback(async () => {
    const ticket = latest.current.begin();
    const r = await opsRequest<UsersAnswer>('/ops/users.json', { query: { q: query, page } });
    if (!latest.current.isLatest(ticket)) return;
    if (r.ok) {
      setAnswer(r.data && typeof r.data === 'object' ? r.data : {});
      setMessage('');
    } else setMessage(r.message);
  }, [query, page]);

  useEffect(() => {
    void load();
  }, [load]);

  const users = Array.isArray(answer?.users) ? answer.users : [];
  const cap = typeof answer?.mac_device_cap === 'number' ? answer.mac_device_cap : 10;
  const total = typeof answer?.total === 'number' ? answer.total : users.length;
  const pages = typeof answer?.pages === 'number' ? answer.pages : 1;
  const size = typeof answer?.page_size === 'number' ? answer.page_size : users.length || 1;
  const open = users.find((u) => String(u.id) === openId) ?? null;

  const resend = async (user: TestUser) => {
    const r = await opsRequest(`/ops/users/${opsSegment(user.id)}/resend`, { method: 'POST', body: {} });
    show(
      r.ok ? { text: `New invite emailed to ${user.email}.` } : { text: r.message || 'That did not work.', bad: true },
    );
    void load();
  };
  const revoke = async (user: TestUser) => {
    if (!globalThis.confirm(`Revoke the invite for ${user.email}?`)) return;
    const r = await opsRequest(`/ops/users/${opsSegment(user.id)}/revoke`, { method: 'POST', body: {} });
    show(r.ok ? { text: `Invite for ${user.email} revoked.` } : { text: r.message || 'That did not work.', bad: true });
    void load();
  };
  const copy = (user: TestUser) =>
    void navigator.clipboard?.writeText(user.email).then(() => show({ text: 'Email copied.' }));

  return (
    <section className="ops-page">
      <div className="ops-page-head">
        <div>
          <h1>Test users</h1>
          <p className="ops-sub">Web accounts and their Macs.</p>
        </div>
        <button type="button" className="ops-primary" onClick={() => setInviting(true)}>
          + Invite test user
        </button>
      </div>
      {message ? <p className="ops-error">{message}</p> : null}
      <div className="ops-filters">
        <input
          type="search"
          aria-label="Search name or email"
          placeholder="Search name or email…"
          maxLength={120}
          value={search}
          onChange={(e) => setSearch(cutAtCodePoint(e.target.value, 120))}
        />
        {search ? (
          <button type="button" aria-label="Clear search" onClick={() => setSearch('')}>
            ×
          </button>
        ) : null}
      </div>
      <p className="ops-muted">{`${total} ${total === 1 ? 'account' : 'accounts'}`}</p>
      {answer !== null && users.length === 0 ? (
        query ? (
          <p className="ops-muted">
            {`Nothing matches “${query}”.`}{' '}
            <button type="button" className="ops-link-btn" onClick={() => setSearch('')}>
              Clear search
            </button>
          </p>
        ) : (
          <p className="ops-muted">
            No test users yet.{' '}
            <button type="button" className="ops-link-btn" onClick={() => setInviting(true)}>
              + Invite test user
            </button>
          </p>
        )
      ) : null}
      {users.length > 0 ? (
        <table className="ops-table">
          <thead>
            <tr>
              <th>Name</th>
              <th>Email</th>
              <th>Status</th>
              <th>Macs</th>
              <th>Added</th>
              <th>
                <span className="visually-hidden">Actions</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {users.map((user) => (
              <tr key={user.id}>
                <td>
                  <button type="button" className="ops-link-btn" onClick={() => setOpenId(String(user.id))}>
                    {user.name || <span className="ops-muted">{user.email.split('@')[0]}</span>}
                  </button>
                </td>
                <td>{user.email}</td>
                <td>
                  <Chip tone={statusTone(user.status)}>{statusWord(user.status)}</Chip>
                </td>
                <td>
                  {user.status === 'active' && (user.mac_devices ?? 0) > 0 ? `${user.mac_devices} of ${cap}` : EMPTY}
                </td>
                <td>{relativeTime(user.created_at)}</td>
                <td className="ops-more">
                  <button
                    type="button"
                    aria-label={`Actions for ${user.email}`}
                    aria-expanded={menuFor === user.id}
                    onClick={() => setMenuFor((v) => (v === user.id ? '' : user.id))}
                  >
                    ⋯
                  </button>
                  {menuFor === user.id ? (
                    <div className="ops-more-menu" role="menu">
                      {user.status === 'active' && (user.mac_devices ?? 0) > 0 ? (
                        <button type="button" role="menuitem" onClick={() => setOpenId(String(user.id))}>
                          Mac devices
                        </button>
                      ) : null}
                      {user.status !== 'active' ? (
                        <button type="button" role="menuitem" onClick={() => void resend(user)}>
                          Resend invite
                        </button>
                      ) : null}
                      {user.status === 'invited' ? (
                        <button type="button" role="menuitem" onClick={() => void revoke(user)}>
                          Revoke invite
                        </button>
                      ) : null}
                      <button type="button" role="menuitem" onClick={() => copy(user)}>
                        Copy email
                      </button>
                    </div>
                  ) : null}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
      {pages > 1 ? (
        <div className="ops-pager">
          <span>{`${(page - 1) * size + 1}–${Math.min(total, page * size)} of ${total}`}</span>
          <button type="button" disabled={page <= 1} onClick={() => setPage((p) => p - 1)}>
            ‹ Prev
          </button>
          <button type="button" disabled={page >= pages} onClick={() => setPage((p) => p + 1)}>
            Next ›
          </button>
        </div>
      ) : null}
      {open ? (
        <UserDrawer
          user={open}
          cap={cap}
          onClose={() => setOpenId('')}
          onChanged={() => void load()}
          resend={(u) => void resend(u)}
          revoke={(u) => void revoke(u)}
        />
      ) : null}
      {inviting ? (
        <InviteDrawer
          onClose={() => setInviting(false)}
          onSent={(text) => {
            setInviting(false);
            show({ text });
            void load();
          }}
        />
      ) : null}
      <Toasts toasts={toasts} dismiss={dismiss} />
    </section>
  );
}
