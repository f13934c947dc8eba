// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { AccountCard } from './AccountCard';
import type { AccountService } from './account_service';
import { LogOffDialog } from './LogOffDialog';
import type { WebAuthnEnv } from './passkeys';
import { PasskeysPanel } from './PasskeysPanel';
import { SignedInMacs } from './SignedInMacs';

type Route = (init: RequestInit) => { status: number; body?: unknown };
function fakeService(routes: Record<string, Route>) {
  const calls: string[] = [];
  const service: AccountService = {
    base: 'https://svc.test',
    installHeaders: () => ({}),
    fetch: async (url, init) => {
      const key = `${init.method ?? 'GET'} ${url.replace('https://svc.test', '')}`;
      calls.push(key);
      const route = routes[key];
      if (!route) throw new TypeError('offline');
      const answer = route(init);
      return new Response(answer.status === 204 ? null : JSON.stringify(answer.body ?? {}), { status: answer.status });
    },
  };
  return { service, calls };
}

const withWebAuthn = (create = vi.fn()): WebAuthnEnv => ({
  PublicKeyCredential: function PublicKeyCredential() {},
  credentials: { create },
  userAgent: 'X11; Linux',
});
const noWebAuthn: WebAuthnEnv = { PublicKeyCredential: undefined, credentials: undefined };

let view: Mounted | undefined;
let bridge: FakeBridge;
beforeEach(() => {
  applyLanguageSetting('en-US', { platform: 'mac' });
  bridge = installFakeBridge({ session_sign_out: () => null });
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  bridge.uninstall();
});

const KEYS = {
  'GET /v1/passkeys/config': () => ({ status: 200, body: { enabled: true } }),
  'GET /v1/passkeys': () => ({
    status: 200,
    body: { passkeys: [{ id: 'k1', name: '', created_at: 1_767_225_600, last_used_at: 0 }] },
  }),
};

describe('PasskeysPanel', () => {
  it('a web view without WebAuthn shows nothing and never asks the service', async () => {
    const { service, calls } = fakeService(KEYS);
    view = await mountDom(<PasskeysPanel service={service} webAuthn={noWebAuthn} />);
    await view.settle();
    expect(view.container.innerHTML).toBe('');
    expect(calls).toEqual([]);
  });

  it('a list that cannot be read hides the panel', async () => {
    const { service } = fakeService({ ...KEYS, 'GET /v1/passkeys': () => ({ status: 500 }) });
    view = await mountDom(<PasskeysPanel service={service} webAuthn={withWebAuthn()} />);
    await view.settle();
    expect(view.container.innerHTML).toBe('');
  });

  it('rows show the title for an empty name and "not used yet"; removing a refused key shows failed', async () => {
    const { service } = fakeService({ ...KEYS, 'DELETE /v1/passkeys/k1': () => ({ status: 500 }) });
    view = await mountDom(<PasskeysPanel service={service} webAuthn={withWebAuthn()} />);
    await view.settle();
    expect(view.text()).toContain('Passkeys');
    expect(view.container.querySelector('.account-item-name')?.textContent).toBe('Passkeys');
    expect(view.text()).toContain('not used yet');
    await view.click(view.button('Remove'));
    await view.settle();
    expect(view.container.querySelector('[role="alert"]')?.textContent).toBe(
      'That passkey could not be checked. Try again.',
    );
    expect(view.container.querySelectorAll('.account-item')).toHaveLength(1);
  });

  it('the add form keeps Continue disabled while the password is empty; a wrong password says so', async () => {
    const { service } = fakeService({ ...KEYS, 'POST /v1/passkeys/register/options': () => ({ status: 401 }) });
    view = await mountDom(<PasskeysPanel service={service} webAuthn={withWebAuthn()} />);
    await view.settle();
    await view.click(view.container.querySelector('[data-testid="passkey-add"]'));
    const field = view.container.querySelector('input[type="password"]') as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    expect(field.autocomplete).toBe('current-password');
    expect(view.button('Continue').disabled).toBe(true);
    await view.type(field, 'secret');
    expect(view.button('Continue').disabled).toBe(false);
    await view.click(view.button('Continue'));
    await view.settle();
    expect(view.container.querySelector('[role="alert"]')?.textContent).toBe('Wrong password.');
    await view.click(view.button('Cancel'));
    expect(view.container.querySelector('[role="alert"]')).toBeNull();
    expect(view.container.querySelector('input[type="password"]')).toBeNull();
  });

  it('a dismissed system prompt shows no message; a made passkey joins the list', async () => {
    let dismiss = true;
    const create = vi.fn(async () => {
      if (dismiss) throw new DOMException('no', 'NotAllowedError');
      return { id: 'k2', rawId: new Uint8Array([2]).buffer, type: 'public-key', response: {} };
    });
    const { service } = fakeService({
      ...KEYS,
      'POST /v1/passkeys/register/options': () => ({ status: 200, body: { options: { challenge: 'AA' } } }),
      'POST /v1/passkeys/register': () => ({
        status: 200,
        body: { passkey: { id: 'k2', name: 'Linux', created_at: 5 } },
      }),
    });
    view = await mountDom(<PasskeysPanel service={service} webAuthn={withWebAuthn(create)} />);
    await view.settle();
    await view.click(view.container.querySelector('[data-testid="passkey-add"]'));
    await view.type(view.container.querySelector('input[type="password"]'), 'pw');
    await view.click(view.button('Continue'));
    await view.settle();
    expect(view.container.querySelector('[role="alert"]')).toBeNull();
    dismiss = false;
    await view.click(view.button('Continue'));
    await view.settle();
    expect([...view.container.querySelectorAll('.account-item-name')].map((n) => n.textContent)).toEqual([
      'Passkeys',
      'Linux',
    ]);
    expect(view.container.querySelector('input[type="password"]')).toBeNull();
  });
});

const DEVICES = (devices: unknown[]) => () => ({ status: 200, body: { devices } });

describe('SignedInMacs', () => {
  it('removing this computer signs it out and reloads, even when the native sign-out fails', async () => {
    bridge.handlers.session_sign_out = () => {
      throw 'keychain_unavailable';
    };
    const reload = vi.fn();
    const { service, calls } = fakeService({
      'GET /v1/mac/devices': DEVICES([
        { id: 'me/1', name: 'x', current: true, createdAt: 0, lastUsedAt: 0 },
        { id: 'other', name: 'Work laptop', current: false, createdAt: 0, lastUsedAt: 0 },
      ]),
      'DELETE /v1/mac/devices/me%2F1': () => ({ status: 204 }),
    });
    view = await mountDom(<SignedInMacs service={service} reload={reload} />);
    await view.settle();
    expect([...view.container.querySelectorAll('.account-item-name')].map((n) => n.textContent)).toEqual([
      'This computer',
      'Work laptop',
    ]);
    await view.click(view.container.querySelector('.account-item button'));
    await view.settle();
    expect(calls).toContain('DELETE /v1/mac/devices/me%2F1');
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['session_sign_out']);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('a refused removal leaves the row and says nothing; another Mac goes without signing out', async () => {
    const reload = vi.fn();
    const { service } = fakeService({
      'GET /v1/mac/devices': DEVICES([
        { id: 'a', name: 'A', current: false, createdAt: 0, lastUsedAt: 0 },
        { id: 'b', name: 'B', current: false, createdAt: 1e20, lastUsedAt: 0 },
      ]),
      'DELETE /v1/mac/devices/a': () => ({ status: 500 }),
      'DELETE /v1/mac/devices/b': () => ({ status: 204 }),
    });
    view = await mountDom(<SignedInMacs service={service} reload={reload} />);
    await view.settle();
    const rows = () => [...view!.container.querySelectorAll('.account-item-name')].map((n) => n.textContent);
    await view.click(view.container.querySelectorAll('.account-item button')[0]);
    await view.settle();
    expect(rows()).toEqual(['A', 'B']);
    expect(view.container.querySelector('[role="alert"]')).toBeNull();
    await view.click(view.container.querySelectorAll('.account-item button')[1]);
    await view.settle();
    expect(rows()).toEqual(['A']);
    expect(reload).not.toHaveBeenCalled();
    expect(bridge.calls).toEqual([]);
  });

  it.each([
    ['not 2xx', () => ({ status: 401 })],
    ['no list', () => ({ status: 200, body: { devices: {} } })],
  ])('a list that is %s shows nothing', async (_name, route) => {
    const { service } = fakeService({ 'GET /v1/mac/devices': route });
    view = await mountDom(<SignedInMacs service={service} />);
    await view.settle();
    expect(view.container.innerHTML).toBe('');
  });

  it('an empty list says no computer is signed in', async () => {
    const { service } = fakeService({ 'GET /v1/mac/devices': DEVICES([]) });
    view = await mountDom(<SignedInMacs service={service} />);
    await view.settle();
    expect(view.text()).toContain('No computer is signed in.');
  });
});

describe('AccountCard', () => {
  it.each([
    ['a@b.test', 'a@b.test'],
    ['   ', null],
  ])('the e-mail %j gives the signed-in row %j; the log-off row reports the press', async (email, shown) => {
    const { service } = fakeService({});
    const onLogOff = vi.fn();
    view = await mountDom(
      <AccountCard onLogOff={onLogOff} readEmail={async () => email} service={service} webAuthn={noWebAuthn} />,
    );
    await view.settle();
    expect(view.container.querySelector('.account-email')?.textContent ?? null).toBe(shown);
    await view.click(view.container.querySelector('[data-testid="settings-log-off"]'));
    expect(onLogOff).toHaveBeenCalledTimes(1);
  });
});

describe('LogOffDialog', () => {
  it('Escape and a click beside the panel cancel; confirming runs once', async () => {
    const onCancel = vi.fn();
    const onLogOff = vi.fn();
    view = await mountDom(<LogOffDialog onCancel={onCancel} onLogOff={onLogOff} />);
    const panel = view.container.querySelector('[role="alertdialog"]') as HTMLElement;
    expect(panel.getAttribute('aria-labelledby')).toBe('log-off-title');
    expect(view.text()).toContain('Log off?');
    expect(panel.contains(document.activeElement)).toBe(true);
    await view.key('Escape');
    await view.click(view.container.querySelector('.modal'));
    await view.click(panel);
    expect(onCancel).toHaveBeenCalledTimes(2);
    await view.click(view.button('Log off'));
    await view.click(view.button('Log off'));
    expect(onLogOff).toHaveBeenCalledTimes(1);
  });
});
