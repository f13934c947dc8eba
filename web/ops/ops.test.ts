import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { fullDate, percentile, relativeTime, shortDate, speedFigures, speedTone, statusTone } from './ops_format';
import { opsErrorMessage, opsRequest, opsSegment, opsUrl, ownerDenialText } from './ops_request';
import {
  approveState,
  drawerKeyAction,
  filterApplications,
  invitationText,
  nextNewId,
  nextSort,
  NO_FILTER,
  places,
  sortApplications,
  type Application,
} from './ops_survey';
import { opsHref } from './ops_ui';

process.env.TZ = 'Europe/Amsterdam';

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge({}, { serviceBase: 'https://api.test', siteBase: 'https://site.test' });
});
afterEach(() => {
  vi.unstubAllGlobals();
  bridge.uninstall();
});

describe('opsRequest', () => {
  it.each([
    ['400 with detail', () => Response.json({ detail: 'Bad status' }, { status: 400 }), 400, 'Bad status'],
    [
      '404 with detail',
      () => Response.json({ detail: 'No such application' }, { status: 404 }),
      404,
      'No such application',
    ],
    [
      '409 with detail',
      () => Response.json({ detail: 'Changed meanwhile' }, { status: 409 }),
      409,
      'Changed meanwhile',
    ],
    ['400 without JSON', () => new Response('<p>bad</p>', { status: 400 }), 400, 'That did not work (400).'],
    [
      '403 detail ignored',
      () => Response.json({ detail: 'nope' }, { status: 403 }),
      403,
      'This page is limited to the owner account.',
    ],
    [
      '401',
      () => new Response('', { status: 401 }),
      401,
      'Sign in on https://site.test/app as the owner account, then reload this page.',
    ],
    ['500 detail ignored', () => Response.json({ detail: 'boom' }, { status: 500 }), 500, 'That did not work (500).'],
    [
      'no answer',
      () => {
        throw new TypeError('offline');
      },
      0,
      'Could not reach the API.',
    ],
  ])('%s', async (_name, answer, status, message) => {
    vi.stubGlobal('fetch', async () => answer());
    expect(await opsRequest('/ops/x.json')).toEqual({ ok: false, status, message });
  });

  it('sends JSON with credentials and no cache, and reads a 2xx body', async () => {
    const seen: { url: string; init: RequestInit }[] = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      seen.push({ url, init });
      return Response.json({ invite: { state: 'emailed' } });
    });
    const result = await opsRequest('/ops/survey/7/status', { method: 'POST', body: { status: 'approved' } });
    expect(result).toEqual({ ok: true, data: { invite: { state: 'emailed' } } });
    expect(seen[0].url).toBe('https://api.test/ops/survey/7/status');
    expect(seen[0].init).toMatchObject({
      method: 'POST',
      credentials: 'include',
      cache: 'no-store',
      body: '{"status":"approved"}',
    });
    expect((seen[0].init.headers as Record<string, string>)['content-type']).toBe('application/json');
  });

  it('a 2xx that is not JSON is a message, not a crash', async () => {
    vi.stubGlobal('fetch', async () => new Response('<html>', { status: 200 }));
    expect(await opsRequest('/ops/overview.json')).toEqual({
      ok: false,
      status: 200,
      message: 'That did not work (200).',
    });
  });

  it.each([
    [403, 'someone@example.test', 'You are signed in as someone@example.test, which is not the owner account.'],
    [403, '', 'This page is limited to the owner account.'],
    [401, 'someone@example.test', 'Sign in on https://site.test/app'],
  ])('ownerDenialText %s %s', (status, email, start) => {
    expect(ownerDenialText(status, email).startsWith(start)).toBe(true);
  });

  it('detail speaks only for 400, 404 and 409', () => {
    expect([400, 401, 403, 404, 409, 422].map((s) => opsErrorMessage(s, 'D') === 'D')).toEqual([
      true,
      false,
      false,
      true,
      true,
      false,
    ]);
  });
});

describe('addresses', () => {
  it.each([
    ['a&page=9 #x', 3],
    ['a+b@example.com', 1],
    ['Ünïcode ✓', 2],
  ])('the query %j goes out and comes back unchanged', (q, page) => {
    const url = new URL(opsUrl('/ops/users.json', { q, page }, 'GET', () => 1234));
    expect(url.pathname).toBe('/ops/users.json');
    expect(url.searchParams.get('q')).toBe(q);
    expect(url.searchParams.get('page')).toBe(String(page));
    expect(url.searchParams.get('t')).toBe('1234');
    expect([...url.searchParams.keys()]).toEqual(['q', 'page', 't']);
    const href = new URL(opsHref('/ops/users', { q, open: 'u/1?x' }), 'https://site.test');
    expect(href.searchParams.get('q')).toBe(q);
    expect(href.searchParams.get('open')).toBe('u/1?x');
  });

  it.each([
    ['u/1?x', 'u%2F1%3Fx'],
    ['d#2', 'd%232'],
    [42, '42'],
    ['a b', 'a%20b'],
  ])('the id %j is one path segment', (id, segment) => {
    expect(opsSegment(id)).toBe(segment);
    const url = new URL(`https://api.test/ops/users/${opsSegment(id)}/devices`);
    expect(url.pathname.split('/')).toHaveLength(5);
    expect(decodeURIComponent(url.pathname.split('/')[3])).toBe(String(id));
  });

  it('POST carries no time parameter', () => {
    expect(opsUrl('/ops/users/invite', {}, 'POST')).toBe('https://api.test/ops/users/invite');
  });
});

describe('times (Europe/Amsterdam, English, 24-hour clock)', () => {
  const now = Date.parse('2026-12-15T12:00:00Z');
  const s = (iso: string) => Date.parse(iso) / 1000;
  it.each([
    ['winter', s('2026-01-05T14:07:00Z'), '5 Jan 2026, 15:07'],
    ['summer', s('2026-07-05T22:30:00Z'), '6 Jul 2026, 00:30'],
    ['a date text', '2026-03-29T01:30:00Z', '29 Mar 2026, 03:30'],
    ['nothing', null, '—'],
    ['not a date', 'soon', '—'],
  ])('fullDate %s', (_name, value, text) => {
    expect(fullDate(value)).toBe(text);
  });

  it('fullDate in UTC', () => {
    expect(fullDate(s('2026-07-05T22:30:00Z'), 'UTC')).toBe('5 Jul 2026, 22:30');
  });

  it.each([
    [s('2026-12-15T11:59:30Z'), 'just now'],
    [s('2026-12-15T12:00:30Z'), 'in under a minute'],
    [s('2026-12-15T11:55:00Z'), '5 min ago'],
    [s('2026-12-15T15:00:00Z'), 'in 3 h'],
    [s('2026-12-14T11:00:00Z'), '1 d ago'],
    [s('2026-12-08T12:00:01Z'), '6 d ago'],
    [s('2026-12-08T12:00:00Z'), '8 Dec'],
    [s('2025-11-30T12:00:00Z'), '30 Nov 2025'],
  ])('relativeTime %s', (value, text) => {
    expect(relativeTime(value, now)).toBe(text);
  });

  it('shortDate shows the year only when it differs', () => {
    expect(shortDate(s('2026-02-01T12:00:00Z'), now)).toBe('1 Feb');
    expect(shortDate(s('2027-02-01T12:00:00Z'), now)).toBe('1 Feb 2027');
  });
});

describe('speed', () => {
  it('p95 of 20 turns without a summary is the 20th smallest (index 19)', () => {
    const rows = Array.from({ length: 20 }, (_, i) => ({ first_word_ms: (20 - i) * 100 }));
    expect(speedFigures(rows, undefined)).toEqual({ turns: 20, p50: 1100, p95: 2000 });
    expect(percentile([], 95)).toBeNull();
  });

  it('a turn without a first word counts its parts', () => {
    const rows = [{ first_word_ms: 0, pre_ms: 100, wait_ms: 50, ttft_ms: 250 }];
    expect(speedFigures(rows, undefined).p50).toBe(400);
  });

  it('the summary wins when present', () => {
    expect(speedFigures([{ first_word_ms: 1 }], { turns: 9, first_word_ms: { p50: 10, p95: 20 } })).toEqual({
      turns: 9,
      p50: 10,
      p95: 20,
    });
  });

  it.each([
    [0, 5000, 'neutral'],
    [3, 1499, 'good'],
    [3, 1500, 'warn'],
    [3, 2999, 'warn'],
    [3, 3000, 'bad'],
    [3, null, 'neutral'],
  ])('tone of %s turns at p95 %s', (turns, p95, tone) => {
    expect(speedTone(turns, p95)).toBe(tone);
  });

  it.each([
    ['active', 'good'],
    ['approved', 'info'],
    ['invited', 'strong'],
    ['emailed', 'strong'],
    ['expired', 'warn'],
    ['not_emailed', 'bad'],
    ['failed', 'bad'],
    ['new', 'neutral'],
  ])('status tone %s', (status, tone) => {
    expect(statusTone(status)).toBe(tone);
  });
});

const app = (id: number, extra: Partial<Application> = {}): Application => ({
  id,
  email: `p${id}@example.test`,
  status: 'new',
  score: 50,
  answers: {},
  created_at: 1000 + id,
  ...extra,
});

describe('applicants', () => {
  const full = places({ cap: 100, places_taken: 100 });
  const roomy = places({ cap: 100, places_taken: 40 });

  it.each([
    ['a new one, all places taken', app(1), full, { enabled: false, full: true }],
    ['a new one with room', app(1), roomy, { enabled: true, full: false }],
    [
      'an approved one already emailed',
      app(1, { status: 'approved', invite_state: 'emailed' }),
      full,
      { enabled: false, full: false },
    ],
    [
      'an approved one whose invite failed stays actionable',
      app(1, { status: 'approved', invite_state: 'failed' }),
      full,
      { enabled: true, full: false },
    ],
    ['a declined one, all places taken', app(1, { status: 'declined' }), full, { enabled: false, full: true }],
  ])('Approve: %s', (_name, row, placesNow, state) => {
    expect(approveState(row, placesNow, false)).toEqual(state);
  });

  it('Approve is off while busy', () => {
    expect(approveState(app(1), roomy, true).enabled).toBe(false);
  });

  it('places fall back to the beta cap and never go below 0 left', () => {
    expect(places({ places_taken: 120 })).toEqual({ cap: 100, taken: 120, left: 0, full: true });
  });

  it.each([
    ['the first new after it', [app(1), app(2, { status: 'declined' }), app(3), app(4)], 2, 3],
    ['the first new before it when none follows', [app(1), app(2, { status: 'approved' }), app(3)], 3, 1],
    ['none left', [app(1, { status: 'declined' }), app(2)], 2, null],
  ])('next new: %s', (_name, list, current, next) => {
    expect(nextNewId(list, current)).toBe(next);
  });

  // A key does only what its button does while enabled.
  it.each([
    ['a with every place taken', 'a', app(1), full, {}, null],
    ['a with room', 'a', app(1), roomy, {}, 'approve'],
    ['a on an approved one', 'a', app(1, { status: 'approved', invite_state: 'failed' }), roomy, {}, null],
    ['d on a declined one', 'd', app(1, { status: 'declined' }), roomy, {}, null],
    ['d', 'd', app(1), full, {}, 'decline'],
    ['j', 'j', app(1), full, {}, 'next'],
    ['k', 'k', app(1), full, {}, 'previous'],
    ['a with a modifier', 'a', app(1), roomy, { ctrlKey: true }, null],
  ])('key %s', (_name, key, row, placesNow, mods, action) => {
    expect(drawerKeyAction({ key, ...mods }, { inField: false, busy: false, row, places: placesNow })).toBe(action);
  });

  it.each([
    ['in a field', { inField: true, busy: false }],
    ['while busy', { inField: false, busy: true }],
  ])('keys do nothing %s', (_name, context) => {
    expect(drawerKeyAction({ key: 'j' }, { ...context, row: app(1), places: roomy })).toBeNull();
  });

  it('filters match e-mail, country or notes as plain text', () => {
    const rows = [
      app(1, { email: 'anna@x.test' }),
      app(2, { answers: { country: 'Netherlands' } }),
      app(3, { notes: 'met at (a.*) meetup' }),
      app(4, { status: 'approved', email: 'anna2@x.test' }),
    ];
    const ids = (search: string, tab: typeof NO_FILTER.tab = 'new') =>
      filterApplications(rows, { ...NO_FILTER, tab, search }).map((r) => r.id);
    expect(ids('ANNA')).toEqual([1]);
    expect(ids('anna', 'all')).toEqual([1, 4]);
    expect(ids('nether')).toEqual([2]);
    expect(ids('(a.*)')).toEqual([3]);
  });

  it('sorting: score descending by default, ties older first then lower id; status ascending', () => {
    const rows = [
      app(3, { score: 80, created_at: 5 }),
      app(1, { score: 80, created_at: 5 }),
      app(2, { score: 90, status: 'invited' }),
      app(4, { status: 'approved' }),
    ];
    expect(sortApplications(rows, { key: 'score', descending: true }).map((r) => r.id)).toEqual([2, 1, 3, 4]);
    expect(sortApplications(rows, nextSort({ key: 'score', descending: true }, 'status')).map((r) => r.id)).toEqual([
      1, 3, 4, 2,
    ]);
    expect(nextSort({ key: 'score', descending: true }, 'score')).toEqual({ key: 'score', descending: false });
    expect(nextSort({ key: 'score', descending: true }, 'applied')).toEqual({ key: 'applied', descending: true });
  });

  it.each([
    [{ account: { status: 'active' as const } }, 'Has an account'],
    [{ invite_state: 'emailed', account: { status: 'expired' as const } }, 'Invite expired'],
    [
      {
        invite_state: 'emailed',
        account: { status: 'invited' as const, invite_expires: Date.parse('2026-12-20T12:00:00Z') / 1000 },
      },
      'Invite emailed · until 20 Dec',
    ],
    [{ invite_state: 'not_emailed' }, 'Invite not emailed'],
    [{ invite_state: 'revoked' }, 'Invite revoked'],
    [{ invite_state: 'failed' }, 'Invite failed'],
    [{}, ''],
  ])('invitation text %#', (extra, text) => {
    expect(invitationText(app(1, extra), Date.parse('2026-12-15T12:00:00Z'))).toBe(text);
  });
});
