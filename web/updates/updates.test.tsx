// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { macTexts, translate } from '../i18n';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { MustUpdateScreen } from './MustUpdateScreen';
import { createReadyUpdates, packageAddress } from './ready_update';
import { ReadyUpdateRow } from './ReadyUpdateRow';
import { heardUpdateCheck } from './update_hooks';
import { UpdateBanner } from './UpdateBanner';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const texts = macTexts();
// The application's ready update, fresh for each test.
let updates = createReadyUpdates();
beforeEach(() => {
  updates = createReadyUpdates();
});
const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
const native = (detail: unknown) =>
  act(async () => {
    globalThis.dispatchEvent(new CustomEvent('orvane-mac', { detail }));
  });

describe('the ready update', () => {
  beforeEach(() => updates.forget());

  it('tells subscribers only of a new version or a new canInstall', () => {
    const heard: unknown[] = [];
    const stop = updates.subscribe((update) => heard.push({ ...update }));
    const announcements: [unknown, unknown][] = [
      ['1.2.0', true],
      ['1.2.0', true], // repeated by the background check: no flash
      ['', true], // empty: nothing
      [null, true],
      ['1.2.0', false],
      ['1.2.1', undefined], // missing canInstall counts as installable
    ];
    for (const [version, canInstall] of announcements) updates.announce(version, canInstall);
    expect(heard).toEqual([
      { version: '1.2.0', canInstall: true },
      { version: '1.2.0', canInstall: false },
      { version: '1.2.1', canInstall: true },
    ]);
    expect(updates.current()).toEqual({ version: '1.2.1', canInstall: true });
    stop();
  });

  it.each([
    [
      'ready with another version',
      { state: 'ready', version: '1.1.1', canInstall: true },
      { version: '1.1.1', canInstall: true },
    ],
    ['none: the feed withdrew it', { state: 'none', version: null, canInstall: true }, null],
    ['error', { state: 'error', version: null, canInstall: true }, { version: '1.1.0', canInstall: true }],
    ['no answer', null, { version: '1.1.0', canInstall: true }],
  ])('a check answering %s leaves %j', (_, status, left) => {
    updates.announce('1.1.0', true);
    const heard: unknown[] = [];
    const stop = updates.subscribe((update) => heard.push(update));
    heardUpdateCheck(updates, status);
    expect(updates.current()).toEqual(left);
    expect(heard).toEqual(left?.version === '1.1.0' ? [] : [left]);
    // A forgotten store keeps its subscribers for what comes next.
    updates.announce('1.2.0', true);
    expect(heard.at(-1)).toEqual({ version: '1.2.0', canInstall: true });
    stop();
  });

  it.each([
    ['https://download.orvane.app', 'stable', 'https://download.orvane.app/mac/stable/orvane-linux-x86_64.tar.gz'],
    ['https://download.orvane.app/', 'beta', 'https://download.orvane.app/mac/beta/orvane-linux-x86_64.tar.gz'],
    ['https://d.test', 'nightly', 'https://d.test/mac/stable/orvane-linux-x86_64.tar.gz'],
  ])('the package of %s on channel %s is %s', (host, channel, address) => {
    expect(packageAddress(host, channel)).toBe(address);
  });
});

let container: HTMLElement;
let root: Root;
let bridge: FakeBridge;
let installError: string | null;
let check: unknown;

beforeEach(() => {
  updates.forget();
  sessionStorage.clear();
  installError = null;
  check = { state: 'none', version: null, canInstall: true };
  bridge = installFakeBridge({
    update_status: () => ({ state: 'none', version: null, canInstall: true }),
    update_check: () => {
      if (check instanceof Error) throw check.message;
      return check;
    },
    update_install: () => {
      if (installError) throw installError;
      return null;
    },
    app_info: () => ({ version: '1.0.8', channel: 'beta', downloadHost: 'https://download.test' }),
    open_external: () => true,
  });
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  bridge.uninstall();
});

const buttons = () => [...container.querySelectorAll('button')];
const button = (text: string) => buttons().find((b) => b.textContent === text)!;
const calls = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd);

describe('UpdateBanner', () => {
  it('appears once per announced version and hides on Later until another version comes', async () => {
    act(() => root.render(<UpdateBanner updates={updates} />));
    await settle();
    expect(container.querySelector('.mac-update')).toBeNull();

    await native({ type: 'update-ready', version: '1.2.0', canInstall: true });
    await native({ type: 'update-ready', version: '1.2.0', canInstall: true });
    expect(container.querySelectorAll('.mac-update')).toHaveLength(1);
    expect(container.querySelector('[role="status"] strong')?.textContent).toBe(texts.updateReady('1.2.0'));

    // A background announcement of the same version changes nothing.
    await native({ type: 'update-ready', version: '1.2.0', canInstall: true });
    expect(container.querySelector('.mac-update-go')).not.toBeNull();

    act(() => button('Later').click());
    expect(container.querySelector('.mac-update')).toBeNull();
    await native({ type: 'update-checked', result: { state: 'ready', version: '1.2.1', canInstall: true } });
    expect(container.querySelector('.mac-update')).not.toBeNull();
  });

  const checked = (state: string, version: string | null = null) =>
    native({ type: 'update-checked', result: { state, version, canInstall: true } });
  const shownLine = () => container.querySelector('.mac-update strong')?.textContent ?? null;

  it.each([
    ['nothing new', 'none', texts.upToDate, 'mac-update'],
    ['a failed check', 'error', texts.updateFailed, 'mac-update is-error'],
  ])("answers the menu's check with %s until closed", async (_, state, line, className) => {
    act(() => root.render(<UpdateBanner updates={updates} />));
    await settle();
    await checked(state);
    expect(shownLine()).toBe(line);
    expect(container.querySelector('.mac-update')?.className).toBe(className);
    act(() => button('Close').click());
    expect(container.querySelector('.mac-update')).toBeNull();
  });

  it('a failed check leaves a waiting update in place', async () => {
    act(() => root.render(<UpdateBanner updates={updates} />));
    await native({ type: 'update-ready', version: '1.1.0', canInstall: true });
    await checked('error');
    expect(shownLine()).toBe(texts.updateFailed);
    act(() => button('Close').click());
    expect(shownLine()).toBe(texts.updateReady('1.1.0'));
  });

  it('takes away an offer that a later check no longer finds, and shows a new one', async () => {
    act(() =>
      root.render(
        <>
          <UpdateBanner updates={updates} />
          <ReadyUpdateRow updates={updates} />
        </>,
      ),
    );
    await native({ type: 'update-ready', version: '1.1.0', canInstall: true });
    expect(shownLine()).toBe(texts.updateReady('1.1.0'));
    await checked('none');
    expect(shownLine()).toBe(texts.upToDate);
    expect(container.querySelector('.mac-ready-row')).toBeNull();
    act(() => button('Close').click());
    expect(container.querySelector('.mac-update')).toBeNull();
    // The banner and the row still hear what comes next.
    await native({ type: 'update-ready', version: '1.1.1', canInstall: true });
    expect(shownLine()).toBe(texts.updateReady('1.1.1'));
    expect(container.querySelector('.mac-ready-row .set-label')?.textContent).toBe(texts.updateReady('1.1.1'));
  });

  it('keeps "Later" across a reload of the page until another version, or the menu check, shows it', async () => {
    bridge.handlers.update_status = () => ({ state: 'ready', version: '1.2.0', canInstall: true });
    act(() => root.render(<UpdateBanner updates={updates} />));
    await settle();
    act(() => button('Later').click());
    expect(container.querySelector('.mac-update')).toBeNull();

    // The lock reloads the page: a fresh store and banner, the same window.
    act(() => root.unmount());
    updates.forget();
    root = createRoot(container);
    act(() => root.render(<UpdateBanner updates={updates} />));
    await settle();
    expect(calls('update_status').length).toBeGreaterThan(1);
    expect(container.querySelector('.mac-update')).toBeNull();

    // The user asks: the waiting update is shown even though it was put off.
    await checked('ready', '1.2.0');
    expect(shownLine()).toBe(texts.updateReady('1.2.0'));
    act(() => button('Later').click());
    await native({ type: 'update-ready', version: '1.2.1', canInstall: true });
    expect(shownLine()).toBe(texts.updateReady('1.2.1'));
  });

  it('shows the install failure in the error style and lets the user try again', async () => {
    installError = 'install failed: cannot switch to the new version';
    updates.announce('1.2.0', true);
    act(() => root.render(<UpdateBanner updates={updates} />));
    await act(async () => button(texts.restartToUpdate).click());
    await settle();
    expect(container.querySelector('.mac-update')?.className).toBe('mac-update is-error');
    expect(container.querySelector('.mac-update-problem')?.textContent).toBe(texts.installFailed('https://site.test'));
    expect(button(texts.restartToUpdate).disabled).toBe(false);
    expect(calls('update_install')).toHaveLength(1);
  });

  it('says the offer is gone when the host refused the install because the feed withdrew it', async () => {
    installError = 'no update';
    updates.announce('1.2.0', true);
    act(() =>
      root.render(
        <>
          <UpdateBanner updates={updates} />
          <ReadyUpdateRow updates={updates} />
        </>,
      ),
    );
    await act(async () => container.querySelector<HTMLButtonElement>('.mac-update-go')!.click());
    await settle();
    expect(container.querySelector('.mac-update-problem')?.textContent).toBe(
      translate('settings.checkUpdate.withdrawn'),
    );
    expect(container.querySelector('.mac-update')?.className).toBe('mac-update is-error');
    // The settings row has an installer of its own, which says the same.
    await act(async () => container.querySelector<HTMLButtonElement>('.mac-ready-row .set-redeem')!.click());
    await settle();
    expect(container.querySelector('.mac-ready-row .set-hint')?.textContent).toBe(
      translate('settings.checkUpdate.withdrawn'),
    );
  });

  it('on a copy that cannot replace itself offers the package of its channel and installs nothing', async () => {
    updates.announce('1.2.0', false);
    act(() => root.render(<UpdateBanner updates={updates} />));
    expect(container.querySelector('.mac-update-hint')?.textContent).toBe(texts.cantSelfUpdate);
    await act(async () => button(texts.downloadUpdate).click());
    await settle();
    expect(calls('open_external').map((c) => c.args.url)).toEqual([
      'https://download.test/mac/beta/orvane-linux-x86_64.tar.gz',
    ]);
    expect(calls('update_install')).toHaveLength(0);

    // openExternal answering false is a failure, not a success.
    bridge.handlers.open_external = () => false;
    await act(async () => button(texts.downloadUpdate).click());
    await settle();
    expect(container.querySelector('.mac-update-problem')).not.toBeNull();
  });
});

describe('MustUpdateScreen', () => {
  const press = async () => {
    await act(async () => button(texts.restartToUpdate).click());
    await settle();
  };

  it('installs a ready update and keeps its button disabled while the app relaunches', async () => {
    check = { state: 'ready', version: '1.0.9', canInstall: true };
    act(() => root.render(<MustUpdateScreen />));
    await press();
    expect(calls('update_install')).toHaveLength(1);
    expect(button(texts.restartToUpdate).disabled).toBe(true);
    expect(container.querySelector('[role="alert"]')).toBeNull();
  });

  it.each([
    ['nothing offered', { state: 'none', version: null, canInstall: true }, texts.updateFailed],
    ['a failed check', { state: 'error', version: null, canInstall: true }, texts.updateFailed],
    ['a check that throws', new Error('network'), texts.updateFailed],
    [
      'a copy that cannot replace itself',
      { state: 'ready', version: '1.0.9', canInstall: false },
      texts.cantSelfUpdate,
    ],
  ])('after %s shows its text, installs nothing and can be pressed again', async (_, answer, text) => {
    check = answer;
    act(() => root.render(<MustUpdateScreen />));
    await press();
    expect(container.querySelector('[role="alert"]')?.textContent).toBe(text);
    expect(calls('update_install')).toHaveLength(0);
    expect(button(texts.restartToUpdate).disabled).toBe(false);
  });

  it('opens the download page', async () => {
    act(() => root.render(<MustUpdateScreen />));
    await act(async () => button(texts.download).click());
    expect(calls('open_external').map((c) => c.args.url)).toEqual(['https://site.test/mac']);
  });
});

describe('ReadyUpdateRow', () => {
  it('shows nothing until an update waits, then installs it from the settings', async () => {
    act(() => root.render(<ReadyUpdateRow updates={updates} />));
    await settle();
    expect(container.querySelector('.mac-ready-row')).toBeNull();
    await native({ type: 'update-ready', version: '1.2.0', canInstall: true });
    expect(container.querySelector('.mac-ready-row .set-label')?.textContent).toBe(texts.updateReady('1.2.0'));
    expect(container.querySelector('.mac-ready-row .set-hint')?.textContent).toBe(texts.orQuitToUpdate);
    await act(async () => button(texts.restartToUpdate).click());
    expect(calls('update_install')).toHaveLength(1);
  });
});
