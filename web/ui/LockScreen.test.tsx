// @vitest-environment happy-dom
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { nativeVault } from '../shell/bridge';
import { KeychainScreen, LockScreen } from './LockScreen';
import { createVaultUnlock } from './vault_unlock';

let bridge: FakeBridge;
let view: Mounted | undefined;
let answers: (() => unknown)[];

beforeEach(() => {
  applyLanguageSetting('en-US', { platform: 'mac' });
  answers = [];
  bridge = installFakeBridge({
    vault_unlock: () => {
      const next = answers.shift();
      return next ? next() : null;
    },
  });
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  bridge.uninstall();
});

const unlockCalls = () => bridge.calls.filter((c) => c.cmd === 'vault_unlock');
const fail = (text: string) => () => {
  throw text;
};

describe('LockScreen', () => {
  it('asks once at mount, also under StrictMode’s second mount, and opens on success', async () => {
    let release!: () => void;
    answers.push(() => new Promise<null>((resolve) => (release = () => resolve(null))));
    const onUnlocked = vi.fn();
    view = await mountDom(
      <StrictMode>
        <LockScreen vault={createVaultUnlock(nativeVault)} onUnlocked={onUnlocked} />
      </StrictMode>,
    );
    expect(unlockCalls()).toEqual([{ cmd: 'vault_unlock', args: { reason: 'unlock your chats' } }]);
    expect(view.button('Unlock').disabled).toBe(true);
    release();
    await view.settle();
    expect(onUnlocked).toHaveBeenCalled();
    expect(unlockCalls()).toHaveLength(1);
  });

  // The check at mount can be refused before any prompt shows (no agent): no attempt of the user's yet.
  it.each([
    ['cancelled', ''],
    ['denied', ''],
    ['keychain_unavailable', 'Orvane keeps its key in the keyring'],
  ])('a refusal %j of the check at mount shows %j, and Unlock works again', async (failure, message) => {
    answers.push(fail(failure));
    const onUnlocked = vi.fn();
    view = await mountDom(<LockScreen vault={createVaultUnlock(nativeVault)} onUnlocked={onUnlocked} />);
    await view.settle();
    expect(view.container.querySelector('.error')?.textContent ?? '').toContain(message);
    if (!message) expect(view.container.querySelector('.error')).toBeNull();
    expect(view.button('Unlock').disabled).toBe(false);
    await view.click(view.button('Unlock'));
    await view.settle();
    expect(unlockCalls()).toHaveLength(2);
    expect(onUnlocked).toHaveBeenCalledTimes(1);
    expect(view.text()).toContain('Unlock with your login password.');
  });

  it.each([
    ['denied', 'That didn’t unlock. Try again.'],
    ['cancelled', ''],
  ])('a refusal %j of Unlock shows %j; the next Unlock clears it while it asks', async (failure, message) => {
    let release!: () => void;
    answers.push(fail('denied'), fail(failure), () => new Promise<null>((resolve) => (release = () => resolve(null))));
    const onUnlocked = vi.fn();
    view = await mountDom(<LockScreen vault={createVaultUnlock(nativeVault)} onUnlocked={onUnlocked} />);
    await view.settle();
    await view.click(view.button('Unlock'));
    await view.settle();
    expect(view.container.querySelector('.error')?.textContent ?? '').toBe(message);
    await view.click(view.button('Unlock'));
    expect(view.button('Unlock').disabled).toBe(true);
    expect(view.container.querySelector('.error')).toBeNull();
    release();
    await view.settle();
    expect(onUnlocked).toHaveBeenCalledTimes(1);
  });
});

describe('KeychainScreen', () => {
  it('asks nothing at mount; Try again stays put on failure and opens once the keyring answers', async () => {
    const onReady = vi.fn();
    view = await mountDom(<KeychainScreen vault={createVaultUnlock(nativeVault)} onReady={onReady} />);
    expect(unlockCalls()).toEqual([]);
    expect(view.container.querySelector('h1')?.textContent).toBe('Orvane can’t reach the keyring');
    answers.push(fail('keychain_unavailable'));
    await view.click(view.button('Try again'));
    await view.settle();
    expect(onReady).not.toHaveBeenCalled();
    expect(view.container.querySelector('.error')).toBeNull();
    await view.click(view.button('Try again'));
    await view.settle();
    expect(onReady).toHaveBeenCalledTimes(1);
  });
});
