// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { invokeNative, nativeApp, nativeSession, nativeVault, onNativeEvent, rejectionText } from './bridge';
import { apiBase, siteBase } from './config';
import { installFakeBridge } from './testing/fake_bridge';

afterEach(() => {
  delete globalThis.__ORVANE_BRIDGE__;
});

describe('invokeNative', () => {
  it('rejects with "not in the Mac app" without throwing when the bridge is missing', async () => {
    let promise: Promise<unknown> | undefined;
    expect(() => {
      promise = invokeNative('app_info');
    }).not.toThrow();
    await expect(promise).rejects.toThrow('not in the Mac app');
  });

  it('rejects with the bare native text', async () => {
    installFakeBridge({
      session_access_token: () => {
        throw 'signed_out';
      },
    });
    const err = await nativeSession.token().catch((e: unknown) => e);
    expect(err).toBe('signed_out');
    expect(rejectionText(err)).toBe('signed_out');
  });

  it.each([
    [() => nativeSession.token(true), 'session_access_token', { force: true }],
    [() => nativeSession.token(), 'session_access_token', { force: false }],
    [() => nativeVault.unlock('why'), 'vault_unlock', { reason: 'why' }],
    [() => nativeVault.setLock(true, 'r'), 'vault_set_lock', { on: true, reason: 'r' }],
    [() => nativeVault.seal('p', 'l'), 'vault_seal', { plain: 'p', label: 'l' }],
    [() => nativeVault.open('b', 'l'), 'vault_open', { blob: 'b', label: 'l' }],
    [() => nativeApp.setSettings({ lock: true }), 'app_set_settings', { patch: { lock: true } }],
    [() => nativeApp.saveDownload('a.pdf', 'AA=='), 'save_download', { name: 'a.pdf', dataBase64: 'AA==' }],
    [() => nativeApp.openDownloads(), 'open_downloads', {}],
    [() => nativeApp.dictationStart('en-GB'), 'dictation_start', { locale: 'en-GB' }],
  ])('facade call %#', async (call, cmd, args) => {
    const fake = installFakeBridge({ [cmd]: () => null });
    await call();
    expect(fake.calls).toEqual([{ cmd, args }]);
  });
});

describe('onNativeEvent', () => {
  it('passes on only objects with a text type, until unsubscribed', () => {
    const seen: unknown[] = [];
    const stop = onNativeEvent((m) => seen.push(m));
    for (const detail of [{ type: 'menu', id: 'settings' }, null, 'menu', { type: 3 }, { id: 'x' }]) {
      globalThis.dispatchEvent(new CustomEvent('orvane-mac', { detail }));
    }
    stop();
    globalThis.dispatchEvent(new CustomEvent('orvane-mac', { detail: { type: 'menu', id: 'attach' } }));
    expect(seen).toEqual([{ type: 'menu', id: 'settings' }]);
  });
});

describe('base addresses', () => {
  it('prefer the bridge, trimmed and without trailing slashes', () => {
    installFakeBridge({}, { serviceBase: ' https://127.0.0.1:4443/ ', siteBase: 'https://site.test//' });
    expect(apiBase()).toBe('https://127.0.0.1:4443');
    expect(siteBase()).toBe('https://site.test');
  });

  it('fall back to the built-in defaults without a bridge', () => {
    expect(apiBase()).toBe('https://api.orvane.app');
    expect(siteBase()).toBe('https://orvane.app');
  });
});
