// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { MacSettingsSection } from './MacSettingsSection';

let bridge: FakeBridge;
let view: Mounted | undefined;
let vault: Record<string, unknown>;
let settings: Record<string, unknown>;
let setLockFailure: string | null;

beforeEach(() => {
  applyLanguageSetting('en-US', { platform: 'mac' });
  vault = { lockEnabled: false, locked: false, secureEnclave: false, biometrics: false, lockAfterMinutes: 15 };
  settings = { lockAfterMinutes: 15, channel: 'stable', installOnQuit: true };
  setLockFailure = null;
  bridge = installFakeBridge({
    vault_status: () => vault,
    app_settings: () => settings,
    app_info: () => ({ version: '1.0.8', channel: 'stable' }),
    vault_set_lock: (args) => {
      if (setLockFailure) throw setLockFailure;
      vault = { ...vault, lockEnabled: args.on };
      return vault;
    },
    app_set_settings: (args) => (settings = { ...settings, ...(args.patch as object) }),
    update_check: () => ({ state: 'none' }),
  });
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  bridge.uninstall();
});

const lockSwitch = () => view!.container.querySelector('#mac-lock-switch') as HTMLInputElement;
// The lock row's own message, beside the switch it belongs to.
const lockProblem = () => lockSwitch().closest('.set-row')!.querySelector('[role="alert"]');
const updatesLine = () => view!.container.querySelector('[role="status"]')?.textContent;
const idleChoice = () => view!.container.querySelector('#mac-lock-after') as HTMLSelectElement | null;

async function open() {
  view = await mountDom(<MacSettingsSection />);
  await view.settle();
}

describe('MacSettingsSection', () => {
  it('with the lock off the idle row is hidden; turning it on asks with its reason and shows the row', async () => {
    await open();
    expect(view!.text()).toContain('This computer');
    expect(view!.text()).toContain('no hardware key store');
    expect(view!.text()).toContain('Version 1.0.8');
    expect(idleChoice()).toBeNull();
    await view!.click(lockSwitch());
    await view!.settle();
    expect(bridge.calls.find((c) => c.cmd === 'vault_set_lock')?.args).toEqual({
      on: true,
      reason: 'turn on the lock',
    });
    expect(lockSwitch().checked).toBe(true);
    expect(idleChoice()?.value).toBe('15');
  });

  it.each([
    [false, 'cancelled', ''],
    [false, 'denied', 'The lock didn’t turn on. Try again.'],
    [true, 'cancelled', ''],
    [true, 'denied', 'That didn’t unlock. Try again.'],
  ])('a lock switch from %j refused with %j stays put and shows %j by the switch', async (on, failure, message) => {
    vault = { ...vault, lockEnabled: on };
    setLockFailure = failure;
    await open();
    await view!.click(lockSwitch());
    await view!.settle();
    expect(bridge.calls.find((c) => c.cmd === 'vault_set_lock')?.args).toEqual({
      on: !on,
      reason: on ? 'turn off the lock' : 'turn on the lock',
    });
    expect(lockSwitch().checked).toBe(on);
    expect(lockProblem()?.textContent ?? '').toBe(message);
    expect(updatesLine()).toBe('');
    // The next try clears the message before it asks.
    setLockFailure = null;
    await view!.click(lockSwitch());
    await view!.settle();
    expect(lockSwitch().checked).toBe(!on);
    expect(lockProblem()).toBeNull();
  });

  it('a stored idle time outside the choices selects none of them', async () => {
    vault = { ...vault, lockEnabled: true };
    settings = { ...settings, lockAfterMinutes: 7 };
    await open();
    expect(idleChoice()?.value).toBe('');
  });

  it('the check button and the menu’s "update-checked" message set the status line', async () => {
    await open();
    await view!.click(view!.button('Check for updates'));
    await view!.settle();
    expect(updatesLine()).toBe('Orvane is up to date.');
    await act(async () => {
      globalThis.dispatchEvent(
        new CustomEvent('orvane-mac', { detail: { type: 'update-checked', result: { state: 'error' } } }),
      );
    });
    expect(updatesLine()).toBe('Couldn’t check for updates. Try again later.');
  });

  it('renders nothing when the vault status cannot be read', async () => {
    bridge.handlers.vault_status = () => {
      throw 'keychain_unavailable';
    };
    await open();
    expect(view!.container.innerHTML).toBe('');
  });

  it('the beta switch writes the channel', async () => {
    await open();
    await view!.click(view!.container.querySelector('#mac-beta-switch'));
    await view!.settle();
    expect(bridge.calls.find((c) => c.cmd === 'app_set_settings')?.args).toEqual({ patch: { channel: 'beta' } });
  });
});
