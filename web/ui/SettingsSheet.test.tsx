// @vitest-environment happy-dom
import { act, useLayoutEffect, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting, translate } from '../i18n/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { MemoryStorage } from '../store/testing/memory_storage';
import { SETTINGS_SYNCED_EVENT, SettingsSheet, type SettingsSheetProps } from './SettingsSheet';
import { SETTINGS_PAGES } from './settings_pages';
import { DialogFrame } from '../widgets/DialogFrame';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
let wide = true;

beforeEach(() => {
  wide = true;
  applyLanguageSetting('en-US', { platform: 'mac' });
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: query === '(min-width: 768px)' ? wide : false,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
  }));
});
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  document.body.innerHTML = '';
  vi.unstubAllGlobals();
  applyLanguageSetting('en-US', { platform: 'mac' });
});

function render(props: Partial<SettingsSheetProps> & { storage?: Storage }) {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  const onClose = props.onClose ?? vi.fn();
  act(() =>
    root!.render(<SettingsSheet page={undefined} onClose={onClose} storage={new MemoryStorage()} {...props} />),
  );
  return host;
}

const click = (element: Element | null | undefined) => {
  if (!element) throw new Error('no such element');
  act(() => (element as HTMLElement).click());
};
const byText = (host: Element, selector: string, text: string) =>
  [...host.querySelectorAll(selector)].find((element) => element.textContent?.trim() === text);
const shownPage = (host: Element) => host.querySelector('.settings-body')?.getAttribute('data-page') ?? null;

describe('settings shell', () => {
  it('lists the nine pages in order', () => {
    const host = render({});
    expect([...host.querySelectorAll('.settings-nav-item')].map((item) => item.textContent)).toEqual([
      'Account',
      'Privacy',
      'Chats',
      'Replies',
      'Voice',
      'General',
      'Help',
      'About',
      'Data',
    ]);
    expect(SETTINGS_PAGES).toHaveLength(9);
  });

  it.each([
    [true, undefined, 'subscription', true],
    [true, 'research_mode', 'research_mode', true],
    [true, 'no-such-page', 'subscription', true],
    [false, undefined, null, true],
    [false, 'general', 'general', false],
  ])('wide %s, asked for %s: shows page %s, list shown %s', (isWide, page, shown, list) => {
    wide = isWide;
    const host = render({ page });
    expect(shownPage(host)).toBe(shown);
    expect(host.querySelector('.settings-nav') !== null).toBe(list);
    if (isWide && shown)
      expect(host.querySelector('[aria-current="page"]')?.textContent).toBe(
        host.querySelector('.settings-body')?.getAttribute('aria-label'),
      );
  });

  it('on a narrow window a chosen page has a back button to the list and the page title as heading', () => {
    wide = false;
    const host = render({});
    click(byText(host, '.settings-nav-item', 'General'));
    expect(host.querySelector('.settings-title')?.textContent).toBe('General');
    const back = host.querySelector('.settings-back');
    expect(back?.textContent).toBe('‹ Settings');
    expect(back?.getAttribute('aria-label')).toBe('Back to Settings');
    click(back);
    expect(shownPage(host)).toBe(null);
    expect(host.querySelector('.settings-title')?.textContent).toBe('Settings');
  });

  // A click that lands once the sheet is drawn but before React has run its effects (a busy
  // machine): the child below clicks in its layout effect, which runs in that gap.
  it('a page chosen as soon as the sheet is drawn stays chosen', () => {
    function ClickOnDraw({ label }: { label: string }) {
      useLayoutEffect(() => {
        (byText(document.body, '.settings-nav-item', label) as HTMLElement | undefined)?.click();
      }, [label]);
      return null;
    }
    const host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
    act(() =>
      root!.render(
        <>
          <SettingsSheet page={undefined} onClose={vi.fn()} storage={new MemoryStorage()} />
          <ClickOnDraw label="General" />
        </>,
      ),
    );
    expect(shownPage(host)).toBe('general');
  });

  it.each([
    ['a new page asked for opens it', 'research_mode', 'research_mode'],
    ['the same page asked for again keeps the one chosen since', undefined, 'general'],
  ])('%s', (_, next, shown) => {
    const host = render({});
    click(byText(host, '.settings-nav-item', 'General'));
    act(() => root!.render(<SettingsSheet page={next} onClose={vi.fn()} storage={new MemoryStorage()} />));
    expect(shownPage(host)).toBe(shown);
  });

  it('the import asked for opens the Chats page with the import in view', () => {
    const scrolled: string[] = [];
    const spy = vi.spyOn(HTMLElement.prototype, 'scrollIntoView').mockImplementation(function (this: HTMLElement) {
      scrolled.push(this.id);
    });
    const host = render({
      page: 'import',
      cards: [
        {
          name: 'import',
          page: 'research_mode',
          place: 'importPanel',
          draw: () => <section id="settings-import">import</section>,
        },
      ],
    });
    expect(shownPage(host)).toBe('research_mode');
    expect(scrolled[0]).toBe('settings-import');
    expect(new Set(scrolled)).toEqual(new Set(['settings-import']));
    spy.mockRestore();
  });

  it('closes on Escape and on its close button', () => {
    const onClose = vi.fn();
    const host = render({ onClose });
    const close = host.querySelector('.settings-close');
    expect(close?.textContent).toBe('× Close');
    expect(close?.getAttribute('aria-label')).toBe('Close settings');
    click(close);
    act(() => {
      host.querySelector('.settings')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('keeps Tab inside the sheet', () => {
    const host = render({ page: 'general' });
    const sheet = host.querySelector('.settings') as HTMLElement;
    const focusable = [...sheet.querySelectorAll<HTMLElement>('button, a[href], input')];
    focusable[focusable.length - 1]!.focus();
    act(() => {
      sheet.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
    });
    expect(document.activeElement).toBe(focusable[0]);
  });
});

describe('preference rows', () => {
  it('with nothing stored: start in Kloak Chat is off, saved chats and the unmask animation are on', () => {
    const host = render({ page: 'privacy' });
    expect((host.querySelector('#set-start-kloak') as HTMLInputElement).checked).toBe(false);
    click(byText(host, '.settings-nav-item', 'Chats'));
    expect((host.querySelector('#set-open-history') as HTMLInputElement).checked).toBe(true);
    expect((host.querySelector('#set-live-decrypt') as HTMLInputElement).checked).toBe(true);
  });

  it('turning on "Start in Kloak Chat" stores "0"', () => {
    const storage = new MemoryStorage();
    const host = render({ page: 'privacy', storage });
    click(host.querySelector('#set-start-kloak'));
    expect(storage.getItem(STORAGE_KEYS.defaultResearch)).toBe('0');
    expect((host.querySelector('#set-start-kloak') as HTMLInputElement).checked).toBe(true);
  });

  it('a stored sepia appearance shows "System"; choosing Dark applies and stores it at once', () => {
    const storage = new MemoryStorage();
    storage.setItem(STORAGE_KEYS.appearance, 'sepia');
    const host = render({ page: 'general', storage });
    const pressed = () => [...host.querySelectorAll('[aria-pressed="true"]')].map((button) => button.textContent);
    expect(pressed()).toEqual(['System', 'System']);
    click(byText(host, '.seg-item', 'Dark'));
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(storage.getItem(STORAGE_KEYS.appearance)).toBe('dark');
    expect(pressed()).toEqual(['Dark', 'System']);
  });

  it('choosing "Deutsch" stores it and re-renders the open sheet and its cards in German', () => {
    const storage = new MemoryStorage();
    const host = render({
      page: 'general',
      storage,
      cards: [
        {
          name: 'account',
          page: 'subscription',
          place: 'account',
          draw: () => <p className="probe">{translate('account.title')}</p>,
        },
      ],
    });
    click(byText(host, '.seg.tone .seg-item', 'Deutsch'));
    expect(storage.getItem(STORAGE_KEYS.language)).toBe('de');
    expect(host.querySelector('.settings-title')?.textContent).toBe('Einstellungen');
    expect(byText(host, '.seg-item', 'Dunkel')).toBeDefined();
    expect(byText(host, '.seg.tone .seg-item', 'Deutsch')?.getAttribute('aria-pressed')).toBe('true');
    click(byText(host, '.settings-nav-item', 'Konto'));
    expect(host.querySelector('.probe')?.textContent).toBe('Konto');
  });

  it('tone shows the chosen persona hint and writing style marks the chosen card', () => {
    const storage = new MemoryStorage();
    storage.setItem(STORAGE_KEYS.naturalWriting, 'natural_match');
    const host = render({ page: 'replies', storage });
    click(byText(host, '.seg-item', 'Coach'));
    expect(storage.getItem(STORAGE_KEYS.persona)).toBe('coach');
    expect(host.textContent).toContain('Keeps you moving toward your goals.');
    const chosen = host.querySelector('.or-option[aria-pressed="true"] .or-option-title');
    expect(chosen?.textContent).toBe('Natural');
    click(byText(host, '.or-option-title', 'Clean')?.closest('button'));
    expect(storage.getItem(STORAGE_KEYS.naturalWriting)).toBe('natural_clean');
  });

  it('reads a synced row again on "orvane:settings-synced" and ignores other keys', () => {
    const storage = new MemoryStorage();
    const host = render({ page: 'replies', storage });
    storage.setItem(STORAGE_KEYS.persona, 'direct');
    act(() => {
      globalThis.dispatchEvent(new CustomEvent(SETTINGS_SYNCED_EVENT, { detail: { keys: ['other.v1'] } }));
    });
    expect(host.querySelector('.seg-item[aria-pressed="true"]')?.textContent).toBe('Companion');
    act(() => {
      globalThis.dispatchEvent(new CustomEvent(SETTINGS_SYNCED_EVENT, { detail: { keys: ['persona.v1'] } }));
    });
    expect(host.querySelector('.seg-item[aria-pressed="true"]')?.textContent).toBe('Direct');
  });

  it('keeps the value shown when storage refuses the write', () => {
    const storage = new MemoryStorage();
    storage.setItem = () => {
      throw new Error('quota');
    };
    const host = render({ page: 'privacy', storage });
    click(host.querySelector('#set-start-kloak'));
    expect((host.querySelector('#set-start-kloak') as HTMLInputElement).checked).toBe(true);
  });
});

describe('mount points and link rows', () => {
  it('draws the cards of one place in their order, and a card without a place at its page’s foot', () => {
    const card = (name: string, place?: 'deviceSync') => ({
      name,
      page: 'research_mode' as const,
      place,
      draw: () => <p className="probe-card">{name}</p>,
    });
    const host = render({
      page: 'research_mode',
      cards: [card('foot'), card('first', 'deviceSync'), card('second', 'deviceSync')],
    });
    const drawn = [...host.querySelectorAll('[data-page="research_mode"] .probe-card')].map((p) => p.textContent);
    expect(drawn).toEqual(['first', 'second', 'foot']);
  });

  it('mounts each card on its page, and a card may open another page or close the sheet', () => {
    const onClose = vi.fn();
    const host = render({
      page: 'research_mode',
      onClose,
      cards: [
        {
          name: 'sync',
          page: 'research_mode',
          place: 'deviceSync',
          draw: ({ openPage }) => (
            <button type="button" className="probe-sync" onClick={() => openPage('subscription')}>
              sync
            </button>
          ),
        },
        {
          name: 'account',
          page: 'subscription',
          place: 'account',
          draw: ({ closeSheet }) => (
            <button type="button" className="probe-account" onClick={closeSheet}>
              account
            </button>
          ),
        },
      ],
    });
    click(host.querySelector('.probe-sync'));
    expect(shownPage(host)).toBe('subscription');
    click(host.querySelector('.probe-account'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows a leaving row only once wired, and closes the sheet before it runs', () => {
    const order: string[] = [];
    const onClose = () => order.push('close');
    const bare = render({ page: 'support' });
    expect(byText(bare, '.set-link', 'Replay welcome')).toBeUndefined();
    expect(byText(bare, '.set-link', 'How-to guides')).toBeDefined();
    act(() => root?.unmount());
    const host = render({
      page: 'support',
      onClose,
      links: { replayWelcome: () => order.push('replay'), contactSupport: () => order.push('contact') },
    });
    expect(host.textContent).toContain('Write to support@orvane.app.');
    click(byText(host, '.set-link', 'Replay welcome'));
    click(byText(host, '.set-link', 'Contact support'));
    expect(order).toEqual(['close', 'replay', 'contact']);
  });

  it('the About page holds the version card and the three legal links', () => {
    const host = render({ page: 'about' });
    expect([...host.querySelectorAll('#web-version > div')].map((div) => div.textContent)).toEqual([
      'Version',
      '1.0.8-099f4791',
    ]);
    expect([...host.querySelectorAll('#web-legal a')].map((a) => [a.getAttribute('href'), a.textContent])).toEqual([
      ['/privacy', 'Privacy Policy'],
      ['/terms', 'Terms of Use'],
      ['/license', 'License'],
    ]);
  });
});

describe('a sheet over the settings', () => {
  it('the privacy report opens over the sheet; Escape closes the report only, the next one the sheet', () => {
    const onClose = vi.fn();
    function WithReport() {
      const [report, setReport] = useState(false);
      return (
        <>
          <SettingsSheet
            page="privacy"
            onClose={onClose}
            storage={new MemoryStorage()}
            links={{ privacyReport: () => setReport(true) }}
          />
          {report && (
            <div className="or-modal">
              <DialogFrame labelledBy="month-report" onEscape={() => setReport(false)}>
                <h2 id="month-report">Report</h2>
                <button type="button">Close</button>
              </DialogFrame>
            </div>
          )}
        </>
      );
    }
    const host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
    act(() => root!.render(<WithReport />));
    click(byText(host, '.set-link', translate('privacyReport.month.settingsRow')));
    expect(host.querySelector('#month-report')).not.toBeNull();
    const escape = () =>
      act(() => {
        (document.activeElement ?? document.body).dispatchEvent(
          new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }),
        );
      });
    escape();
    expect(host.querySelector('#month-report')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(host.querySelector('.settings')).not.toBeNull();
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
