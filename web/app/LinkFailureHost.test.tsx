// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { reportMailUrl, SUPPORT_EMAIL } from '../chat/report_mail';
import { translate } from '../i18n/index';
import { helpLink } from '../shell/help_link';
import { LinkFailureHost } from './LinkFailureHost';
import { openLink } from '../shell/open_link';
import { navigateTo } from '../shell/routes';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let bridge: FakeBridge;
let container: HTMLElement;
let root: Root;
let copiedTexts: string[];
let clipboardRefuses: boolean;

beforeEach(() => {
  copiedTexts = [];
  clipboardRefuses = false;
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  const writeClipboard = async (text: string) => {
    if (clipboardRefuses) throw new Error('not allowed');
    copiedTexts.push(text);
  };
  act(() => root.render(<LinkFailureHost writeClipboard={writeClipboard} />));
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  bridge?.uninstall();
});

async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}

const dialog = () => document.querySelector<HTMLElement>('[role="alertdialog"]');
const button = (label: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('[role="alertdialog"] button')].find((b) => b.textContent === label);

const answers = {
  'answers false': () => false,
  'refuses the call': () => {
    throw 'command open_external failed';
  },
};

const reportUrl = reportMailUrl('contact', undefined, { buildId: '1.0.0', now: new Date(0) });

// Each way a link leaves the app, and what the notice then offers to copy.
const ways: [string, () => void, 'web' | 'mail', string][] = [
  [
    'a settings help link',
    () => helpLink('/help').onClick({ preventDefault: () => undefined }),
    'web',
    'https://site.test/help',
  ],
  ['a public page', () => navigateTo('/privacy'), 'web', 'https://site.test/privacy'],
  ['a problem report', () => void openLink(reportUrl), 'mail', SUPPORT_EMAIL],
];

describe('a link nothing opened', () => {
  describe.each(Object.entries(answers))('when the host %s', (_, answer) => {
    it.each(ways)('%s shows what failed and the address to copy', async (_way, open, kind, address) => {
      bridge = installFakeBridge({ open_external: answer });
      await act(async () => open());
      await settle();
      expect(dialog()?.querySelector('h2')?.textContent).toBe(
        translate(kind === 'mail' ? 'chrome.link.mailTitle' : 'chrome.link.title'),
      );
      expect(dialog()?.textContent).toContain(translate(kind === 'mail' ? 'chrome.link.mailBody' : 'chrome.link.body'));
      expect(dialog()?.querySelector('.link-failed-address')?.textContent).toBe(address);
      expect(document.activeElement).toBe(button(translate('chrome.link.copy')));

      await act(async () => button(translate('chrome.link.copy'))?.click());
      await settle();
      expect(copiedTexts).toEqual([address]);
      expect(button(translate('chrome.link.copied'))).toBeDefined();

      await act(async () => button(translate('common.close'))?.click());
      expect(dialog()).toBeNull();
    });
  });

  it('a menu item’s link the host could not open shows its address too', async () => {
    await act(async () => {
      globalThis.dispatchEvent(
        new CustomEvent('orvane-mac', { detail: { type: 'link-failed', url: 'https://site.test/support' } }),
      );
    });
    expect(dialog()?.querySelector('h2')?.textContent).toBe(translate('chrome.link.title'));
    expect(dialog()?.querySelector('.link-failed-address')?.textContent).toBe('https://site.test/support');
  });

  it('a clipboard that refuses leaves the address on screen and the button as it was', async () => {
    bridge = installFakeBridge({ open_external: () => false });
    clipboardRefuses = true;
    await act(async () => void openLink('mailto:a%2Bb@example.com?subject=Hi'));
    await settle();
    expect(dialog()?.querySelector('.link-failed-address')?.textContent).toBe('a+b@example.com');
    await act(async () => button(translate('chrome.link.copy'))?.click());
    await settle();
    expect(button(translate('chrome.link.copy'))).toBeDefined();
    expect(dialog()).not.toBeNull();
  });

  it('Escape closes the notice', async () => {
    bridge = installFakeBridge({ open_external: () => false });
    await act(async () => void openLink('https://site.test/help'));
    await settle();
    await act(async () => {
      document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(dialog()).toBeNull();
  });
});

describe('a link the browser opened', () => {
  it.each(ways)('%s opens silently', async (_way, open) => {
    bridge = installFakeBridge({ open_external: () => true });
    await act(async () => open());
    await settle();
    expect(bridge.calls.map((call) => call.cmd)).toEqual(['open_external']);
    expect(dialog()).toBeNull();
  });
});
