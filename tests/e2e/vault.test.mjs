// The vault from the real page: sealing and opening through the bridge against the Secret
// Service on the application's private bus, and the status record as the page receives it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp } from './lib/harness.mjs';

describe('vault from the page', () => {
  let app;
  before(async () => {
    app = await launchApp({ keyring: true });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('vault_status answers its five members in order', async () => {
    // Keys are read inside the page: the WebDriver reply does not keep member order.
    const keys = await app.executeAsync(async () => Object.keys(await globalThis.__ORVANE_BRIDGE__.invoke('vault_status', {})));
    assert.deepEqual(keys, ['lockEnabled', 'locked', 'secureEnclave', 'biometrics', 'lockAfterMinutes']);
    const status = await app.invoke('vault_status');
    assert.equal(status.ok, true, status.error);
    assert.deepEqual(status.value, {
      lockEnabled: false, locked: false, secureEnclave: false, biometrics: false, lockAfterMinutes: 15,
    });
  });

  test('seal and open round-trip, and a blob opens only under its label', async () => {
    const plain = 'héllo ✓ — a personal record';
    const sealed = await app.invoke('vault_seal', { plain, label: 'orvane.custom-terms.v1' });
    assert.equal(sealed.ok, true, sealed.error);
    assert.match(sealed.value, /^qxs1\.[A-Za-z0-9+/]{16}\.[A-Za-z0-9+/]+={0,2}$/);

    const opened = await app.invoke('vault_open', { blob: sealed.value, label: 'orvane.custom-terms.v1' });
    assert.deepEqual(opened, { ok: true, value: plain });
    const wrong = await app.invoke('vault_open', { blob: sealed.value, label: 'orvane.projects.v1' });
    assert.deepEqual(wrong, { ok: false, error: 'open failed' });
    const malformed = await app.invoke('vault_open', { blob: 'qxs1.abc', label: 'x' });
    assert.deepEqual(malformed, { ok: false, error: 'malformed sealed blob' });
  });

  test('with the lock off, vault_lock changes nothing', async () => {
    assert.deepEqual(await app.invoke('vault_lock'), { ok: true, value: null });
    const status = await app.invoke('vault_status');
    assert.equal(status.value.locked, false);
  });
});
