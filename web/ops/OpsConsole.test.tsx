// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { OpsConsole } from './OpsConsole';
import type { Application } from './ops_survey';

// Each page test clicks through a whole form; on a loaded machine that takes more than 5 s.
vi.setConfig({ testTimeout: 30000 });

// A fake service: each path answers from the table; every request is recorded.
type Answer = () => Response;
let routes: Record<string, Answer>;
let requests: { method: string; path: string; query: URLSearchParams; body: string }[];
let bridge: FakeBridge;
let saved: { name: string; dataBase64: string }[];
let view: Mounted | undefined;

const row = (id: number, extra: Partial<Application> = {}): Application => ({
  id,
  email: `p${id}@example.test`,
  status: 'new',
  score: 90 - id,
  answers: { phone: 'iphone', language: 'nl', country: 'NL' },
  created_at: 1_700_000_000 + id,
  ...extra,
});

beforeEach(() => {
  saved = [];
  bridge = installFakeBridge(
    {
      save_download: (args) => {
        saved.push(args as { name: string; dataBase64: string });
        return '/home/me/Downloads/orvane-beta-applications.csv';
      },
    },
    { serviceBase: 'https://api.test', siteBase: 'https://site.test' },
  );
  requests = [];
  routes = {
    'GET /ops/session.json': () => Response.json({ owner: 'owner@example.test' }),
    'GET /ops/overview.json': () => Response.json({ applicants: { new: 2 }, speed: { turns: 0 } }),
    'GET /v1/session': () => Response.json({ ok: true, account: 'someone@example.test' }),
    'GET /ops/survey.json': () => Response.json({ rows: [], counts: {} }),
  };
  vi.stubGlobal('fetch', async (input: string, init: RequestInit = {}) => {
    const url = new URL(input);
    const method = init.method ?? 'GET';
    requests.push({ method, path: url.pathname, query: url.searchParams, body: String(init.body ?? '') });
    const answer = routes[`${method} ${url.pathname}`];
    return answer ? answer() : new Response('{}', { status: 404 });
  });
  vi.stubGlobal('confirm', () => true);
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.unstubAllGlobals();
  bridge.uninstall();
});

async function mount(path: string, search = '') {
  history.replaceState({}, '', `${path}${search}`);
  view = await mountDom(<OpsConsole path={path} />);
  for (let i = 0; i < 5; i += 1) await view.settle();
  return view;
}

describe('owner gate', () => {
  it.each([
    [401, 'Sign in to the owner dashboard', "You're not signed in as the owner on this browser.", 'Sign in'],
    [403, 'This is the owner dashboard', 'You are signed in as someone@example.test', 'Open Orvane to switch account'],
    [503, "Can't reach the Orvane API", 'The API answered 503. Try again in a moment.', undefined],
  ])('%s', async (status, title, text, link) => {
    routes['GET /ops/session.json'] = () => new Response('{}', { status });
    const page = await mount('/ops/survey');
    const gate = page.container.querySelector('.ops-gate');
    expect(gate?.getAttribute('role')).toBe('alert');
    expect(gate?.querySelector('h1')?.textContent).toBe(title);
    expect(gate?.textContent).toContain(text);
    expect(gate?.textContent?.includes('Nothing has changed.')).toBe(status === 503);
    const links = [...(gate?.querySelectorAll('a') ?? [])].map((a) => [a.textContent, a.getAttribute('href')]);
    if (status === 401) expect(links).toEqual([['Sign in', '/app?next=%2Fops%2Fsurvey']]);
    if (status === 403) expect(links).toEqual([[link, '/app']]);
    routes['GET /ops/session.json'] = () => Response.json({ owner: 'owner@example.test' });
    await page.click(page.button('Try again'));
    for (let i = 0; i < 5; i += 1) await page.settle();
    expect(page.container.querySelector('.ops-owner')?.textContent).toBe('owner@example.test');
    expect(document.title).toBe('Beta applicants · Orvane Ops');
  });
});

describe('applicants', () => {
  it('with every place taken, Approve and the "a" key do nothing; Decline moves to the next new one', async () => {
    routes['GET /ops/survey.json'] = () =>
      Response.json({
        rows: [row(1), row(2), row(3, { status: 'approved' })],
        counts: { cap: 100, places_taken: 100 },
      });
    routes['POST /ops/survey/1/status'] = () => Response.json({});
    const page = await mount('/ops/survey', '?open=1');
    expect(page.container.querySelector('.ops-drawer h2')?.textContent).toBe('p1@example.test');
    expect(page.button('Approve and invite').disabled).toBe(true);
    expect(page.text()).toContain('Every Phase 1 place is taken.');
    (document.activeElement as HTMLElement | null)?.blur();
    await page.key('a');
    expect(requests.filter((r) => r.method === 'POST')).toEqual([]);
    await page.key('d');
    await page.settle();
    const posts = requests.filter((r) => r.method === 'POST');
    expect(posts.map((r) => [r.path, r.body])).toEqual([['/ops/survey/1/status', '{"status":"declined"}']]);
    expect(page.container.querySelector('.ops-drawer h2')?.textContent).toBe('p2@example.test');
    expect(page.text()).toContain('Declined p1@example.test.');
  });

  it('a failed notes save keeps the text through a reload', async () => {
    routes['GET /ops/survey.json'] = () => Response.json({ rows: [row(1, { notes: 'old' })], counts: {} });
    routes['POST /ops/survey/1/notes'] = () => new Response('{}', { status: 500 });
    const page = await mount('/ops/survey', '?open=1');
    const box = page.container.querySelector('textarea') as HTMLTextAreaElement;
    box.focus();
    await page.type(box, 'new words');
    box.blur();
    box.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
    for (let i = 0; i < 5; i += 1) await page.settle();
    expect(page.text()).toContain('Not saved');
    expect((page.container.querySelector('textarea') as HTMLTextAreaElement).value).toBe('new words');
  });

  it('the export is saved exactly as served', async () => {
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, 0x27, 0x3d, 0x31, 0x2c, 0x22, 0x0d, 0x0a, 0xff]);
    routes['GET /ops/survey.json'] = () => Response.json({ rows: [row(1)], counts: {} });
    routes['GET /ops/survey.csv'] = () => new Response(bytes, { headers: { 'content-type': 'text/csv' } });
    const page = await mount('/ops/survey');
    await page.click(page.button('Export CSV'));
    for (let i = 0; i < 5; i += 1) await page.settle();
    expect(saved.map((s) => s.name)).toEqual(['orvane-beta-applications.csv']);
    expect([...Buffer.from(saved[0].dataBase64, 'base64')]).toEqual([...bytes]);
  });

  it('a load answer that is not a list shows nothing strange and never crashes', async () => {
    routes['GET /ops/survey.json'] = () =>
      Response.json({ rows: [{ id: 'x' }, null, row(4, { score: undefined as never })] });
    const page = await mount('/ops/survey', '?open=4');
    expect(page.text()).toContain('1 shown');
    expect(page.text()).toContain('Score 0');
  });
});

describe('test users', () => {
  it('the page starts from its query and sends it back unchanged, ids encoded', async () => {
    routes['GET /ops/users.json'] = () =>
      Response.json({
        users: [{ id: 'u/1?x', email: 'a+b@example.com', status: 'active', mac_devices: 1 }],
        total: 1,
        pages: 1,
      });
    routes['GET /ops/users/u%2F1%3Fx/devices'] = () =>
      Response.json({
        devices: [{ id: 'd#2', name: 'Desk', createdAt: 1_700_000_000, lastUsedAt: 1_700_000_000 }],
        cap: 10,
      });
    routes['DELETE /ops/users/u%2F1%3Fx/devices/d%232'] = () => Response.json({ devices: [], cap: 10 });
    const page = await mount('/ops/users', '?q=a%2Bb%40example.com&open=u%2F1%3Fx');
    const list = requests.find((r) => r.path === '/ops/users.json');
    expect(list?.query.get('q')).toBe('a+b@example.com');
    expect(list?.query.get('page')).toBe('1');
    expect(page.text()).toContain('1 of 10 Macs');
    await page.click(page.button('Sign out'));
    for (let i = 0; i < 3; i += 1) await page.settle();
    expect(requests.some((r) => r.method === 'DELETE' && r.path === '/ops/users/u%2F1%3Fx/devices/d%232')).toBe(true);
    expect(page.text()).toContain('No Macs signed in.');
  });
});
