// @vitest-environment happy-dom
// The first-use gates against the stand-in service's legal notice over loopback TLS.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../tools/stand-in-service/client.mjs';
import { applyLanguageSetting } from '../i18n/index';
import { standInFetch } from '../chat/testing/stand_in_fetch.node';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { MemoryStorage } from '../store/testing/memory_storage';
import { DisclaimerGate } from './DisclaimerGate';
import { LEGAL_TEXTS, fetchLegalNotice, type NoticeFetch } from './legal_notice';
import { UpdatedTermsGate } from './UpdatedTermsGate';
import { scaled } from '../lib/testing/time';

type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  stop(): Promise<unknown>;
};
let svc: StandIn;
let fetchImpl: NoticeFetch;

beforeAll(async () => {
  svc = await startStandIn({ lifetime: scaled(300_000) / 1000, startTimeoutMs: scaled(10_000) });
  fetchImpl = standInFetch(svc.caPath);
}, scaled(30_000));
afterAll(async () => {
  await svc?.stop();
});
let view: Mounted | undefined;
beforeEach(async () => {
  await svc.reset();
  applyLanguageSetting('en-US', { platform: 'mac' });
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const notice = (version: string) => ({
  version,
  digest: `${version}`.padEnd(64, 'a'),
  title: `Terms ${version}`,
  body: `<b>Version ${version}</b>\nSecond line`,
  effective_date: '2026-12-01',
});

describe('fetchLegalNotice on the stand-in', () => {
  it.each<[string, Record<string, unknown>, unknown]>([
    ['no notice (404)', {}, null],
    ['a null notice', { 'legal.notice': null }, null],
    ['a valid notice', { 'legal.notice': notice('3') }, notice('3')],
    ['a failing service', { 'legal.status': 500 }, new Error(LEGAL_TEXTS.checkFailed)],
    ['an unreadable answer', { 'legal.body': '{"notice":' }, new Error(LEGAL_TEXTS.notVerified)],
    [
      'an upper-case digest',
      { 'legal.notice': { ...notice('3'), digest: 'A'.repeat(64) } },
      new Error(LEGAL_TEXTS.notVerified),
    ],
  ])('%s', async (_name, settings, expected) => {
    for (const [key, value] of Object.entries(settings)) await svc.set(key, value);
    const result = fetchLegalNotice(`${svc.baseUrl}/`, fetchImpl);
    if (expected instanceof Error) await expect(result).rejects.toThrow(expected.message);
    else expect(await result).toEqual(expected);
  });
});

function Gates({
  storage,
  onReady,
  onAccepted,
  accepted,
}: {
  storage: Storage;
  onReady: (ready: boolean) => void;
  onAccepted: () => void;
  accepted: boolean;
}) {
  return (
    <>
      <UpdatedTermsGate base={svc.baseUrl} enabled={accepted} onReady={onReady} fetch={fetchImpl} storage={storage} />
      {accepted ? null : (
        <DisclaimerGate base={svc.baseUrl} fetch={fetchImpl} storage={storage} onAccepted={onAccepted} />
      )}
    </>
  );
}

describe('the gates', () => {
  it('notice v3 goes in silently with the disclaimer; v4 at the next start holds the app until agreed', async () => {
    await svc.set('legal.notice', notice('3'));
    const storage = new MemoryStorage();
    const ready = vi.fn();
    let accepted = false;
    const onAccepted = vi.fn(() => {
      // The stamp is stored before the host hears of the acceptance.
      expect(JSON.parse(storage.getItem('orvane.legal-acceptance.v1') ?? '{}').version).toBe('3');
      accepted = true;
    });
    view = await mountDom(<Gates storage={storage} onReady={ready} onAccepted={onAccepted} accepted={accepted} />);
    expect(view.text()).toContain('Before you use Orvane');
    expect(view.button('Agree and continue').disabled).toBe(true);
    await view.click(view.container.querySelector('.gate-agree input'));
    await view.click(view.button('Agree and continue'));
    await vi.waitFor(() => expect(onAccepted).toHaveBeenCalled());
    expect(storage.getItem('orvane.disclaimer.v2')).toBe('4');
    expect(storage.getItem('orvane.legal-last-check.v1')).not.toBeNull();

    await view.render(<Gates storage={storage} onReady={ready} onAccepted={onAccepted} accepted />);
    await vi.waitFor(() => expect(ready).toHaveBeenLastCalledWith(true));
    expect(view.container.querySelector('.terms-gate')).toBeNull();
    await view.unmount();

    // A later start with version 4 published.
    await svc.set('legal.notice', notice('4'));
    ready.mockClear();
    view = await mountDom(<Gates storage={storage} onReady={ready} onAccepted={onAccepted} accepted />);
    await vi.waitFor(() => expect(view!.text()).toContain('Effective 2026-12-01 · version 4'));
    expect(ready).not.toHaveBeenCalledWith(true);
    // The body is text, markup and all, with its line break kept.
    expect(view.container.querySelector('.terms-body')?.textContent).toBe('<b>Version 4</b>\nSecond line');
    expect(view.container.querySelector('.terms-body b')).toBeNull();
    await view.click(view.button('I agree to the updated terms'));
    await vi.waitFor(() => expect(ready).toHaveBeenLastCalledWith(true));
    expect(view.container.querySelector('.terms-gate')).toBeNull();
    expect(JSON.parse(storage.getItem('orvane.legal-acceptance.v1') ?? '{}').version).toBe('4');
  });

  it('a failing check leaves the app usable, and a return to the foreground checks again', async () => {
    const storage = new MemoryStorage();
    storage.setItem('orvane.legal-last-check.v1', '2026-12-01T00:00:00Z');
    await svc.set('legal.status', 500);
    const ready = vi.fn();
    view = await mountDom(<Gates storage={storage} onReady={ready} onAccepted={() => undefined} accepted />);
    await vi.waitFor(() => expect(ready).toHaveBeenLastCalledWith(true));
    expect(view.container.querySelector('.terms-gate')).toBeNull();

    await svc.reset();
    await svc.set('legal.notice', notice('5'));
    await view.settle();
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.waitFor(() => expect(view!.text()).toContain('version 5'));
    expect(ready).toHaveBeenLastCalledWith(false);
  });

  it('in German the gate around the service’s notice speaks German and the notice stays as served', async () => {
    applyLanguageSetting('de', { platform: 'mac' });
    const storage = new MemoryStorage();
    storage.setItem('orvane.legal-last-check.v1', '2026-12-01T00:00:00Z');
    await svc.set('legal.notice', notice('7'));
    view = await mountDom(<Gates storage={storage} onReady={() => undefined} onAccepted={() => undefined} accepted />);
    await vi.waitFor(() => expect(view!.text()).toContain('Gültig ab 2026-12-01 · Version 7'));
    expect(view.text()).toContain('Terms 7');
    expect(view.text()).toContain('Wenn du nicht zustimmst, schließe Orvane.');
    expect(view.button('Ich stimme den aktualisierten Bedingungen zu')).toBeTruthy();
  });

  it('an acceptance that cannot be stored says so and keeps the app held', async () => {
    const storage = new MemoryStorage();
    storage.setItem('orvane.legal-last-check.v1', '2026-12-01T00:00:00Z');
    await svc.set('legal.notice', notice('6'));
    const ready = vi.fn();
    view = await mountDom(<Gates storage={storage} onReady={ready} onAccepted={() => undefined} accepted />);
    await vi.waitFor(() => expect(view!.text()).toContain('version 6'));
    const setItem = storage.setItem.bind(storage);
    storage.setItem = (key: string, value: string) => {
      if (key === 'orvane.legal-acceptance.v1') throw new Error('quota');
      setItem(key, value);
    };
    await view.click(view.button('I agree to the updated terms'));
    expect(view.container.querySelector('[role="alert"]')?.textContent).toBe(
      'Acceptance could not be saved. Please retry.',
    );
    expect(view.button('Retry')).toBeTruthy();
    expect(ready).not.toHaveBeenCalledWith(true);
  });
});
