// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { applyLanguageSetting, translate } from '../i18n/index';
import { createLocalSeal, STORAGE_KEYS, type BrowserStores } from '../store/index';
import { MemoryStorage } from '../store/testing/memory_storage';
import { createSealingVault } from '../store/testing/sealing_vault';
import { createWritingSampleStore, type WritingSampleStore } from './sample_store';
import { WritingSamplesPanel } from './WritingSamplesPanel';

// One sample store per test's stores, as the root builds one over the application's.
const sampleStores = new WeakMap<BrowserStores, WritingSampleStore>();
function samplesOf(s: BrowserStores): WritingSampleStore {
  let store = sampleStores.get(s);
  if (!store) sampleStores.set(s, (store = createWritingSampleStore(s)));
  return store;
}

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  document.body.innerHTML = '';
});

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

function stores(vault = createSealingVault()): BrowserStores {
  return { local: new MemoryStorage(), session: new MemoryStorage(), seal: createLocalSeal(vault) };
}

async function render(s: BrowserStores, natural = true) {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  await act(async () => root!.render(<WritingSamplesPanel samples={samplesOf(s)} natural={natural} />));
  await settle();
  await act(async () => host.querySelector<HTMLButtonElement>('.voice-samples-toggle')!.click());
  return host;
}

function type(host: HTMLElement, text: string) {
  const field = host.querySelector('textarea')!;
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const button = (host: HTMLElement, label: string) =>
  [...host.querySelectorAll('button')].find((b) => b.textContent === label)!;
const alert = (host: HTMLElement) => host.querySelector('[role="alert"]')?.textContent ?? '';

describe('WritingSamplesPanel', () => {
  it('adds a piece, clears the box and counts what is still needed', async () => {
    const s = stores();
    const host = await render(s);
    type(host, 'A piece I wrote myself.');
    await act(async () => button(host, translate('voice.add')).click());
    await settle();
    expect(host.querySelector('textarea')!.value).toBe('');
    expect(host.querySelector('.voice-sample-title')?.textContent).toBe('A piece I wrote myself.');
    expect(host.textContent).toContain(translate('voice.needMore', { count: 300 - 23 }));
    expect(s.local.getItem(STORAGE_KEYS.voiceSamples)?.startsWith('qxs1.')).toBe(true);
  });

  it('shows too long while typing and refuses a duplicate', async () => {
    const s = stores();
    await samplesOf(s).save([{ id: 'a', text: 'Saved already.' }]);
    const host = await render(s);
    type(host, 'x'.repeat(4001));
    expect(alert(host)).toBe(translate('voice.error.tooLong', { max: 4000 }));
    expect(button(host, translate('voice.add')).disabled).toBe(true);
    type(host, 'Saved already.');
    await act(async () => button(host, translate('voice.add')).click());
    expect(alert(host)).toBe(translate('voice.error.duplicate'));
  });

  it('samples that do not open: adding refuses and stores nothing; Remove all clears', async () => {
    const earlier = stores();
    await samplesOf(earlier).save([{ id: 'a', text: 'Sealed under another key.' }]);
    const blob = earlier.local.getItem(STORAGE_KEYS.voiceSamples)!;
    const vault = createSealingVault();
    vault.rekey();
    const s = stores(vault);
    s.local.setItem(STORAGE_KEYS.voiceSamples, blob);
    const host = await render(s);
    type(host, 'A new piece.');
    await act(async () => button(host, translate('voice.add')).click());
    await settle();
    expect(alert(host)).toBe(translate('voice.error.save'));
    expect(s.local.getItem(STORAGE_KEYS.voiceSamples)).toBe(blob);
    await act(async () => button(host, translate('voice.removeAll')).click());
    const confirm = host.querySelector('[role="alertdialog"] .danger-solid') as HTMLButtonElement;
    await act(async () => confirm.click());
    await settle();
    expect(s.local.getItem(STORAGE_KEYS.voiceSamples)).toBeNull();
  });
});
