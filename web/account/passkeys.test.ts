import { describe, expect, it, vi } from 'vitest';
import { formatAccountDate } from './account_dates';
import type { AccountService } from './account_service';
import {
  base64UrlToBytes,
  bytesToBase64Url,
  creationOptions,
  credentialToJson,
  listPasskeys,
  passkeyDeviceName,
  passkeysEnabled,
  readPasskey,
  registerPasskey,
  type WebAuthnEnv,
} from './passkeys';
import { readMacDevice } from './mac_devices';

const TEXTS = { wrongPassword: 'Wrong password.', failed: 'That passkey could not be checked. Try again.' };

type Answer = { status: number; body?: unknown; text?: string };
function serviceAnswering(answers: Record<string, Answer>) {
  const calls: { url: string; init: RequestInit }[] = [];
  const service: AccountService = {
    base: 'https://svc.test',
    installHeaders: () => ({ 'X-Orvane-Install': 'install-1' }),
    fetch: async (url, init) => {
      calls.push({ url, init });
      const answer = answers[`${init.method ?? 'GET'} ${url.replace('https://svc.test', '')}`];
      if (!answer) throw new TypeError('network');
      const body = answer.text ?? JSON.stringify(answer.body ?? {});
      return new Response(answer.status === 204 ? null : body, { status: answer.status });
    },
  };
  return { service, calls };
}

type Create = (options: { publicKey: unknown }) => Promise<unknown>;
const webAuthn = (create: Create): WebAuthnEnv => ({
  PublicKeyCredential: function PublicKeyCredential() {},
  credentials: { create },
  userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15',
});

describe('records from the service', () => {
  it.each([
    [
      { id: 'k', name: 'Mac', created_at: 10, last_used_at: 20 },
      { id: 'k', name: 'Mac', createdAt: 10, lastUsedAt: 20 },
    ],
    [
      { id: 'k', name: 7, created_at: '10' },
      { id: 'k', name: '', createdAt: 0, lastUsedAt: 0 },
    ],
    [{ id: 5, name: 'x' }, null],
    ['k', null],
  ])('a passkey read from %j', (input, expected) => {
    expect(readPasskey(input)).toEqual(expected);
  });

  it.each([
    [
      { id: 'd', name: 'Laptop', current: true, createdAt: 1, lastUsedAt: 2 },
      { id: 'd', name: 'Laptop', current: true, createdAt: 1, lastUsedAt: 2 },
    ],
    [
      { id: 'd', current: 'yes', createdAt: Infinity },
      { id: 'd', name: '', current: false, createdAt: 0, lastUsedAt: 0 },
    ],
    [{ name: 'no id' }, null],
  ])('a Mac read from %j', (input, expected) => {
    expect(readMacDevice(input)).toEqual(expected);
  });
});

describe('formatAccountDate', () => {
  it.each([
    [0, 'en-GB', '1 Jan 1970'],
    [1_767_225_600, 'de', '1. Jan. 2026'],
    // Formatting throws on a date out of range, and so does the ISO fallback: no date.
    [1e20, 'en', ''],
    [Number.NaN, 'en', ''],
  ])('%s seconds in %s reads %j', (seconds, locale, expected) => {
    expect(formatAccountDate(seconds, locale)).toBe(expected);
  });
});

describe('passkeyDeviceName', () => {
  it.each([
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iPhone'],
    ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)', 'iPad'],
    ['Mozilla/5.0 (Linux; Android 14)', 'Android'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 'Mac'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Windows'],
    ['Mozilla/5.0 (X11; CrOS x86_64 14541.0.0)', 'Chromebook'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'Linux'],
    ['curl/8', 'Passkey'],
  ])('%s is %s', (agent, name) => {
    expect(passkeyDeviceName(agent)).toBe(name);
  });
});

describe('WebAuthn data', () => {
  it('base64url decodes without padding and round-trips', () => {
    expect([...base64UrlToBytes('-_8')]).toEqual([0xfb, 0xff]);
    const bytes = new Uint8Array([0, 1, 2, 250, 251, 252, 253, 254, 255]);
    expect([...base64UrlToBytes(bytesToBase64Url(bytes))]).toEqual([...bytes]);
    expect(bytesToBase64Url(new Uint8Array([0xfb, 0xff]))).toBe('-_8');
  });

  it('creation options keep their fields and turn ids into bytes', () => {
    const made = creationOptions({
      rp: { name: 'Orvane' },
      challenge: 'AAE',
      user: { id: 'AQI', name: 'a@b.test' },
      excludeCredentials: [{ id: 'Aw', transports: ['usb'] }, { id: 4 }, { id: 'BA' }],
    });
    expect(made.rp).toEqual({ name: 'Orvane' });
    expect([...(made.challenge as Uint8Array)]).toEqual([0, 1]);
    expect(made.user).toEqual({ id: new Uint8Array([1, 2]), name: 'a@b.test', displayName: 'a@b.test' });
    expect(made.excludeCredentials).toEqual([
      { type: 'public-key', id: new Uint8Array([3]), transports: ['usb'] },
      { type: 'public-key', id: new Uint8Array([4]) },
    ]);
    expect(creationOptions({ excludeCredentials: 'x' })).toMatchObject({
      challenge: new Uint8Array(),
      excludeCredentials: [],
    });
  });

  it('a credential becomes JSON with base64url fields', () => {
    const bytes = (...b: number[]) => new Uint8Array(b).buffer;
    expect(
      credentialToJson({
        id: 'cred',
        rawId: bytes(1),
        type: 'public-key',
        response: { clientDataJSON: bytes(2), attestationObject: bytes(3), getTransports: () => ['internal'] },
      }),
    ).toEqual({
      id: 'cred',
      rawId: 'AQ',
      type: 'public-key',
      response: { clientDataJSON: 'Ag', attestationObject: 'Aw', transports: ['internal'] },
      clientExtensionResults: {},
    });
    const assertion = credentialToJson({
      id: 'c',
      rawId: bytes(1),
      type: 'public-key',
      authenticatorAttachment: 'platform',
      response: { clientDataJSON: bytes(2), authenticatorData: bytes(4), signature: bytes(5), userHandle: null },
    });
    expect(assertion.authenticatorAttachment).toBe('platform');
    expect(assertion.response).toEqual({ clientDataJSON: 'Ag', authenticatorData: 'BA', signature: 'BQ' });
  });
});

describe('passkey calls', () => {
  it('a web view without WebAuthn never asks the service', async () => {
    const { service, calls } = serviceAnswering({
      'GET /v1/passkeys/config': { status: 200, body: { enabled: true } },
    });
    expect(await passkeysEnabled(service, { PublicKeyCredential: undefined, credentials: undefined })).toBe(false);
    expect(await passkeysEnabled(service, { PublicKeyCredential: {}, credentials: { create: vi.fn() } })).toBe(false);
    expect(calls).toEqual([]);
  });

  it.each([
    [{ status: 200, body: { enabled: true } }, true],
    [{ status: 200, body: { enabled: 'true' } }, false],
    [{ status: 500, body: { enabled: true } }, false],
    [{ status: 200, text: 'not json' }, false],
  ])('config %j is enabled: %s', async (answer, enabled) => {
    const { service } = serviceAnswering({ 'GET /v1/passkeys/config': answer });
    expect(await passkeysEnabled(service, webAuthn(vi.fn()))).toBe(enabled);
  });

  it.each([
    [
      { status: 200, body: { passkeys: [{ id: 'a' }, { id: 1 }] } },
      [{ id: 'a', name: '', createdAt: 0, lastUsedAt: 0 }],
    ],
    [{ status: 200, body: { passkeys: 'none' } }, []],
    [{ status: 403 }, null],
  ])('list %j', async (answer, expected) => {
    const { service, calls } = serviceAnswering({ 'GET /v1/passkeys': answer });
    expect(await listPasskeys(service)).toEqual(expected);
    expect(new Headers(calls[0]?.init.headers).get('x-orvane-install')).toBe('install-1');
  });

  const options = { status: 200, body: { options: { challenge: 'AA', user: { id: 'AQ', name: 'a' } } } };
  it.each<[string, Record<string, Answer>, () => Promise<unknown>, unknown]>([
    [
      '401 on the options',
      { 'POST /v1/passkeys/register/options': { status: 401 } },
      async () => ({}),
      TEXTS.wrongPassword,
    ],
    [
      'another refusal with a detail',
      { 'POST /v1/passkeys/register/options': { status: 429, body: { detail: 'Slow down.' } } },
      async () => ({}),
      'Slow down.',
    ],
    [
      'a refusal without a detail',
      { 'POST /v1/passkeys/register/options': { status: 500 } },
      async () => ({}),
      TEXTS.failed,
    ],
    [
      'the user dismisses the prompt',
      { 'POST /v1/passkeys/register/options': options },
      async () => Promise.reject(new DOMException('no', 'NotAllowedError')),
      'cancelled',
    ],
    [
      'an authenticator error',
      { 'POST /v1/passkeys/register/options': options },
      async () => Promise.reject(new DOMException('bad', 'InvalidStateError')),
      TEXTS.failed,
    ],
    ['no credential', { 'POST /v1/passkeys/register/options': options }, async () => null, 'cancelled'],
    [
      'the service refuses the credential',
      {
        'POST /v1/passkeys/register/options': options,
        'POST /v1/passkeys/register': { status: 400, body: { detail: 'Already added.' } },
      },
      async () => ({ id: 'c', rawId: new Uint8Array([1]).buffer, type: 'public-key', response: {} }),
      'Already added.',
    ],
  ])('registering: %s', async (_name, answers, create, message) => {
    const { service } = serviceAnswering(answers);
    expect(await registerPasskey(service, webAuthn(create), 'pw', TEXTS)).toEqual({ ok: false, message });
  });

  it('registering sends the password, then the credential with the device name', async () => {
    const { service, calls } = serviceAnswering({
      'POST /v1/passkeys/register/options': options,
      'POST /v1/passkeys/register': { status: 200, body: { passkey: { id: 'new', name: 'Linux', created_at: 99 } } },
    });
    const create = vi.fn(async () => ({
      id: 'c',
      rawId: new Uint8Array([7]).buffer,
      type: 'public-key',
      response: {},
    }));
    const result = await registerPasskey(service, webAuthn(create), 'p ass', TEXTS);
    expect(result).toEqual({ ok: true, passkey: { id: 'new', name: 'Linux', createdAt: 99, lastUsedAt: 0 } });
    expect(JSON.parse(String(calls[0]?.init.body))).toEqual({ password: 'p ass' });
    expect(JSON.parse(String(calls[1]?.init.body))).toMatchObject({
      credential: { id: 'c', rawId: 'Bw' },
      name: 'Linux',
    });
  });
});
