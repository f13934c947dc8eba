import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { isApiUrl, makeAuthenticatedFetch } from './authenticated_fetch';
import { nativeSession } from './bridge';
import { installFakeBridge, type FakeBridge } from './testing/fake_bridge';

interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  credentials: string;
  body: string;
}

let bridge: FakeBridge;
let sent: Sent[];
let signedOutCalls: number;

async function record(input: RequestInfo | URL, init?: RequestInit): Promise<Sent> {
  const request = new Request(input, init);
  return {
    url: request.url,
    method: request.method,
    headers: Object.fromEntries(request.headers),
    credentials: request.credentials,
    body: request.body ? await request.text() : '',
  };
}

/** A fetch whose answers come from `statuses` in turn; every request is recorded. */
function setup(statuses: number[], token: (force: boolean) => unknown) {
  bridge = installFakeBridge({ session_access_token: (args) => token(args.force === true) });
  const plainFetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
    sent.push(await record(input, init));
    return new Response('{}', { status: statuses[sent.length - 1] ?? 200 });
  }) as typeof fetch;
  return makeAuthenticatedFetch({
    plainFetch,
    token: (force) => nativeSession.token(force),
    isApiUrl,
    onSignedOut: () => signedOutCalls++,
  });
}

beforeEach(() => {
  sent = [];
  signedOutCalls = 0;
});
afterEach(() => bridge?.uninstall());

describe('authenticated fetch', () => {
  it('adds the token and platform, keeps the caller headers and forces credentials "omit"', async () => {
    const authFetch = setup([200], () => 'tok-1');
    const response = await authFetch('https://service.test/v1/session', {
      credentials: 'include',
      headers: { 'content-type': 'application/json', Authorization: 'Bearer caller' },
    });
    expect(response.status).toBe(200);
    expect(sent).toHaveLength(1);
    expect(sent[0].headers).toMatchObject({
      authorization: 'Bearer tok-1',
      'x-orvane-platform': 'mac',
      'content-type': 'application/json',
    });
    expect(sent[0].credentials).toBe('omit');
    expect(bridge.calls).toEqual([{ cmd: 'session_access_token', args: { force: false } }]);
  });

  it.each([
    ['a 401 then 200 returns the second answer', [401, 200], 200, ['tok-plain', 'tok-forced']],
    ['a second 401 is returned as it came, never a third call', [401, 401, 200], 401, ['tok-plain', 'tok-forced']],
    ['a 500 is not retried', [500], 500, ['tok-plain']],
    ['a 403 is not retried', [403], 403, ['tok-plain']],
  ])('%s', async (_name, statuses, finalStatus, tokens) => {
    const authFetch = setup(statuses, (force) => (force ? 'tok-forced' : 'tok-plain'));
    const response = await authFetch(new URL('https://service.test/v1/chat'), { method: 'POST', body: 'x' });
    expect(response.status).toBe(finalStatus);
    expect(sent.map((s) => s.headers.authorization)).toEqual(tokens.map((t) => `Bearer ${t}`));
    expect(bridge.calls.map((c) => c.args.force)).toEqual(tokens.map((t) => t === 'tok-forced'));
  });

  it.each([
    ['a text body', () => ['https://service.test/v1/chat', { method: 'POST', body: '{"q":"hello"}' }] as const],
    [
      'a request object',
      () =>
        [new Request('https://service.test/v1/chat', { method: 'POST', body: '{"q":"hello"}' }), undefined] as const,
    ],
    [
      'a blob body',
      () => ['https://service.test/v1/chat', { method: 'POST', body: new Blob(['{"q":"hello"}']) }] as const,
    ],
  ])('retries %s with the body intact', async (_name, make) => {
    const authFetch = setup([401, 200], () => 'tok');
    const [input, init] = make();
    await authFetch(input, init);
    expect(sent.map((s) => [s.method, s.body])).toEqual([
      ['POST', '{"q":"hello"}'],
      ['POST', '{"q":"hello"}'],
    ]);
  });

  it('sends without a token when signed out, tells the handler on each attempt', async () => {
    const authFetch = setup([401, 401], () => {
      throw 'signed_out';
    });
    const response = await authFetch('https://service.test/v1/session');
    expect(response.status).toBe(401);
    expect(sent).toHaveLength(2);
    expect(sent.every((s) => !('authorization' in s.headers) && s.headers['x-orvane-platform'] === 'mac')).toBe(true);
    expect(signedOutCalls).toBe(2);
  });

  it.each([
    [
      'a network failure',
      () => {
        throw 'network';
      },
    ],
    ['a non-text answer', () => 42],
    ['an empty token', () => ''],
  ])('goes without Authorization and without the signed-out handler on %s', async (_name, token) => {
    const authFetch = setup([200], token);
    await authFetch('https://service.test/v1/session');
    expect(sent[0].headers.authorization).toBeUndefined();
    expect(signedOutCalls).toBe(0);
  });

  it.each([
    ['the own assets', '/version.json'],
    ['another origin', 'https://elsewhere.test/v1/session'],
    ['another port of the service host', 'https://service.test:8443/v1/session'],
  ])('leaves %s untouched', async (_name, url) => {
    bridge = installFakeBridge({});
    const seen: unknown[][] = [];
    const authFetch = makeAuthenticatedFetch({
      plainFetch: (async (...args: unknown[]) => {
        seen.push(args);
        return new Response('');
      }) as typeof fetch,
      token: (force) => nativeSession.token(force),
      isApiUrl,
      onSignedOut: () => signedOutCalls++,
    });
    const init = { credentials: 'include' as const };
    await authFetch(url, init);
    expect(seen).toEqual([[url, init]]);
    expect(seen[0][1]).toBe(init);
    expect(bridge.calls).toEqual([]);
  });

  it('lets the caller abort a request in flight', async () => {
    bridge = installFakeBridge({ session_access_token: () => 'tok' });
    const authFetch = makeAuthenticatedFetch({
      plainFetch: ((input: Request) =>
        new Promise((_resolve, reject) => {
          input.signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        })) as typeof fetch,
      token: (force) => nativeSession.token(force),
      isApiUrl,
      onSignedOut: () => undefined,
    });
    const controller = new AbortController();
    const pending = authFetch('https://service.test/v1/chat', { signal: controller.signal });
    await new Promise((r) => setTimeout(r, 0));
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
  });
});

describe('isApiUrl', () => {
  it.each([
    ['https://service.test/v1/x', true],
    ['https://SERVICE.test/other', true],
    ['http://service.test/v1/x', false],
    ['https://service.test.evil/v1', false],
    ['not a url', false],
    ['', false],
  ])('%s -> %s', (url, expected) => {
    bridge = installFakeBridge({});
    expect(isApiUrl(url)).toBe(expected);
  });
});
