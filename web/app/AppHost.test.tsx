// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installAuthenticatedFetch } from '../shell/authenticated_fetch';
import { createSignedOutChannel } from '../shell/signed_in';
import { AppHost } from './AppHost';
import { createApplication, pagePlatform } from './application';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface World {
  signedIn: boolean;
  signInFailure: string | null;
  minVersion: string;
  vault: Record<string, unknown>;
  unlockFailure: string | null;
}

let world: World;
// While set, the service answers only once it resolves.
let serviceHeld: Promise<void> | undefined;
let bridge: FakeBridge;
const seen: { url: string; headers: Headers; credentials: string }[] = [];
// As the entry script makes it: one for the page, handed to the fetch wrapper and the application.
const signedOut = createSignedOutChannel();

beforeAll(() => {
  // The service: answers /v1/session from the bearer token, 401 without one.
  globalThis.fetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const request = new Request(input, init);
    seen.push({ url: request.url, headers: request.headers, credentials: request.credentials });
    await serviceHeld;
    const ok = request.headers.get('authorization') === 'Bearer mat_1';
    return new Response(JSON.stringify({ ok, required: true, mac_min_version: world.minVersion }), {
      status: ok ? 200 : 401,
    });
  }) as typeof fetch;
  installAuthenticatedFetch(signedOut.notify);
});

let container: HTMLElement;
let root: Root;
beforeEach(() => {
  seen.length = 0;
  serviceHeld = undefined;
  world = {
    signedIn: false,
    signInFailure: null,
    minVersion: '1.0.0',
    vault: { lockEnabled: false, locked: false, secureEnclave: false, biometrics: false, lockAfterMinutes: 15 },
    unlockFailure: null,
  };
  bridge = installFakeBridge(
    {
      session_status: () => ({ signedIn: world.signedIn, account: null }),
      session_sign_in: () => {
        if (world.signInFailure) throw world.signInFailure;
        world.signedIn = true;
        return { signedIn: true, account: 'a@b.test' };
      },
      session_access_token: () => {
        if (!world.signedIn) throw 'signed_out';
        return 'mat_1';
      },
      app_info: () => ({ version: '1.0.8', channel: 'stable' }),
      vault_status: () => world.vault,
      vault_unlock: () => {
        if (world.unlockFailure) throw world.unlockFailure;
        return null;
      },
    },
    { serviceBase: 'https://service.test' },
  );
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});

afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  bridge.uninstall();
});

const shownState = () => container.querySelector('[data-start-state]')?.getAttribute('data-start-state');

async function mount(prepareNameFinder = async () => false, releaseNameFinder = () => {}) {
  await act(async () =>
    root.render(
      <AppHost application={createApplication({ ...pagePlatform(signedOut), prepareNameFinder, releaseNameFinder })} />,
    ),
  );
  await vi.waitFor(() => expect(shownState()).not.toBe('loading'));
}

async function press() {
  await act(async () => (container.querySelector('button') as HTMLButtonElement).click());
}

describe('AppHost', () => {
  it('signed out shows the sign-in screen without asking the service; signing in opens the app', async () => {
    await mount();
    expect(shownState()).toBe('login');
    expect(container.querySelector('h1')?.textContent).toBe('Sign in to Orvane');
    expect(seen).toEqual([]);

    await press();
    await vi.waitFor(() => expect(shownState()).toBe('open'));
    expect(seen.length).toBeGreaterThan(0);
    for (const request of seen) {
      expect(request.headers.get('authorization')).toBe('Bearer mat_1');
      expect(request.headers.get('x-orvane-platform')).toBe('mac');
      expect(request.credentials).toBe('omit');
    }
  });

  it.each([
    ['cancelled', ''],
    ['expired', 'That sign-in expired. Try again.'],
    ['network', 'Can’t reach Orvane. Check your connection and try again.'],
    ['keychain write failed', 'That didn’t work. Try again.'],
  ])('a sign-in failing with %j shows %j and can be pressed again', async (failure, message) => {
    world.signInFailure = failure;
    await mount();
    await press();
    await vi.waitFor(() => expect((container.querySelector('button') as HTMLButtonElement).disabled).toBe(false));
    expect(shownState()).toBe('login');
    expect(container.querySelector('.error')?.textContent ?? '').toBe(message);
  });

  it.each([
    ['must update', () => (world.minVersion = '1.0.9'), 'update', 'Update Orvane'],
    [
      'locked',
      () => {
        world.vault = { ...world.vault, lockEnabled: true, locked: true };
        world.unlockFailure = 'cancelled';
      },
      'locked',
      'Orvane is locked',
    ],
    ['keychain', () => (world.unlockFailure = 'keychain_unavailable'), 'keychain', 'Orvane can’t reach the keyring'],
  ])('%s start state', async (_name, arrange, state, title) => {
    world.signedIn = true;
    arrange();
    await mount();
    expect(shownState()).toBe(state);
    expect(container.querySelector('h1')?.textContent).toBe(title);
  });

  it('the locked state asks at once and opens the app when unlocked', async () => {
    world.signedIn = true;
    world.vault = { ...world.vault, lockEnabled: true, locked: true };
    await mount();
    await vi.waitFor(() => expect(shownState()).toBe('open'));
    expect(bridge.calls.filter((c) => c.cmd === 'vault_unlock').map((c) => c.args)).toEqual([
      { reason: 'unlock your chats' },
    ]);
  });

  it('the open state is inert behind the disclaimer until it is agreed', async () => {
    world.signedIn = true;
    globalThis.localStorage.removeItem('orvane.disclaimer.v2');
    await mount();
    const host = () => container.querySelector('.app-host') as HTMLElement;
    expect(host().classList.contains('app-inert')).toBe(true);
    expect(container.querySelector('.disclaimer-gate')).not.toBeNull();
    await act(async () => (container.querySelector('.gate-agree input') as HTMLInputElement).click());
    const agree = [...container.querySelectorAll('button')].find((b) => b.textContent === 'Agree and continue');
    await act(async () => agree?.click());
    await vi.waitFor(() => expect(host().classList.contains('app-inert')).toBe(false));
    expect(container.querySelector('.disclaimer-gate')).toBeNull();
    expect(globalThis.localStorage.getItem('orvane.disclaimer.v2')).toBe('4');
  });

  it('a service request that finds the device signed out returns to the sign-in screen', async () => {
    world.signedIn = true;
    await mount();
    expect(shownState()).toBe('open');
    world.signedIn = false;
    await act(async () => {
      await fetch('https://service.test/v1/chat', { method: 'POST', body: '{}' });
    });
    expect(shownState()).toBe('login');
  });

  it('a signed-in start begins loading the name model once the device says so, before the service answers', async () => {
    world.signedIn = true;
    let answer = () => {};
    serviceHeld = new Promise((resolve) => (answer = resolve));
    const prepareNameFinder = vi.fn(async () => true);
    const releaseNameFinder = vi.fn();
    await act(async () =>
      root.render(
        <AppHost
          application={createApplication({ ...pagePlatform(signedOut), prepareNameFinder, releaseNameFinder })}
        />,
      ),
    );
    await vi.waitFor(() => expect(prepareNameFinder).toHaveBeenCalledTimes(1));
    expect(shownState()).toBe('loading');
    answer();
    await vi.waitFor(() => expect(shownState()).toBe('open'));
    expect(releaseNameFinder).not.toHaveBeenCalled();
  });

  it('a signed-out start ends the load the entry script began and never loads it on the sign-in screen; signing in does', async () => {
    const prepareNameFinder = vi.fn(async () => true);
    const releaseNameFinder = vi.fn();
    await mount(prepareNameFinder, releaseNameFinder);
    expect(shownState()).toBe('login');
    expect(releaseNameFinder).toHaveBeenCalledTimes(1);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(prepareNameFinder).not.toHaveBeenCalled();
    await press();
    await vi.waitFor(() => expect(prepareNameFinder).toHaveBeenCalled());
    expect(releaseNameFinder).toHaveBeenCalledTimes(1);
  });
});
