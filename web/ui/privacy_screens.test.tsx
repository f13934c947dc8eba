// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { newTally, type MonthTally, type PrivacyLedger, type TallyCounter } from '../kloak/index';
import { ChatPrivacyReportSheet } from './ChatPrivacyReportSheet';
import { MonthlyPrivacyReport, type ReportSource } from './MonthlyPrivacyReport';
import { ProtectedTermsCard, type DetectionSource, type TermsSource } from './ProtectedTermsCard';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  document.body.innerHTML = '';
});

function render(node: React.ReactNode) {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(node));
  return host;
}

const tally = (counts: Partial<Record<TallyCounter, number>>, kloaks = {}) =>
  ({ ...newTally(), ...counts, kloaks }) as MonthTally;

const button = (host: HTMLElement, text: string) =>
  [...host.querySelectorAll('button')].find((b) => b.textContent?.includes(text)) as HTMLButtonElement;

describe('the chat report', () => {
  it('a Kloak send with a card: the mode, the Kloak lines with types, the floor line and the footer', () => {
    const host = render(
      <ChatPrivacyReportSheet
        tally={tally({ sent: 1, kloakSent: 1, floorSealed: 1, notReported: 1 }, { CARD_NUMBER: 1 })}
        startedDay={20_000}
        onExplain={vi.fn()}
        onClose={vi.fn()}
      />,
    );
    const text = host.textContent ?? '';
    expect(host.querySelector('[role="dialog"]')?.getAttribute('aria-labelledby')).toBe('chat-report-title');
    for (const line of [
      'What left this device',
      '1 message sent with Kloaks',
      '1 Kloak in them',
      'Card 1',
      'Card, bank, IBAN, passport and SSN numbers always stay Kloaked, even in replies.',
      'For 1 message, the server didn’t report which services it used.',
      'Counted on the devices that sent these messages.',
    ])
      expect(text).toContain(line);
    expect(text).not.toContain('Direct Chat');
  });

  it('an empty chat names the day counting started', () => {
    const host = render(
      <ChatPrivacyReportSheet tally={undefined} startedDay={20_437} onExplain={vi.fn()} onClose={vi.fn()} />,
    );
    expect(host.textContent).toContain(
      'Nothing has been counted for this chat yet. Counting started on December 15, 2025',
    );
  });
});

function ledgerSource(ledger: PrivacyLedger): ReportSource & { reset: ReturnType<typeof vi.fn> } {
  let current = ledger;
  return {
    load: async () => undefined,
    peek: () => current,
    subscribe: () => () => undefined,
    reset: vi.fn(() => {
      current = { ...current, months: {}, dropped: 0 };
    }),
  };
}

describe('the monthly report', () => {
  const now = () => new Date(2026, 11, 15);
  const ledger: PrivacyLedger = {
    v: 1,
    startedDay: 20_400,
    dropped: 1,
    months: { '2026-12': tally({ sent: 2, kloakSent: 2, held: 1 }, { PERSON_NAME: 3 }) },
  };

  it('shows the month’s tiles, the dropped note and the picker of 13 months', () => {
    const host = render(
      <MonthlyPrivacyReport source={ledgerSource(ledger)} now={now} onExplain={vi.fn()} onClose={vi.fn()} />,
    );
    const tiles = [...host.querySelectorAll('.report-tile')].map((t) => t.getAttribute('data-tile'));
    expect(tiles).toEqual(['messages', 'kloaks', 'held']);
    expect(host.querySelector('select')?.options).toHaveLength(13);
    expect(host.textContent).toContain('Some sends weren’t counted.');
  });

  it('another month without sends is empty', () => {
    const host = render(
      <MonthlyPrivacyReport source={ledgerSource(ledger)} now={now} onExplain={vi.fn()} onClose={vi.fn()} />,
    );
    const select = host.querySelector('select') as HTMLSelectElement;
    act(() => {
      select.value = '2026-11';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(host.textContent).toContain('Nothing was sent from this device this month.');
  });

  it('reset asks first; Cancel keeps the counts, Reset clears them', () => {
    const source = ledgerSource(ledger);
    const host = render(<MonthlyPrivacyReport source={source} now={now} onExplain={vi.fn()} onClose={vi.fn()} />);
    act(() => button(host, 'Reset report').click());
    expect(host.textContent).toContain('Reset the privacy report?');
    act(() => button(host, 'Cancel').click());
    expect(source.reset).not.toHaveBeenCalled();
    act(() => button(host, 'Reset report').click());
    act(() => button(host, 'Reset').click());
    expect(source.reset).toHaveBeenCalledOnce();
    expect(host.textContent).toContain('Nothing was sent from this device this month.');
  });
});

function termsSource(initial: string[]): TermsSource & { saved: string[][] } {
  let list = initial;
  const listeners = new Set<(t: string[]) => void>();
  const saved: string[][] = [];
  return {
    saved,
    current: () => [...list],
    save: async (terms) => {
      list = [...terms];
      saved.push(list);
      for (const l of listeners) l([...list]);
      return true;
    },
    subscribe: (l) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
}

function typeInto(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('the protected-terms card', () => {
  const detection = (on: boolean, stores = true): DetectionSource & { stored: boolean[] } => {
    const stored: boolean[] = [];
    return { stored, read: () => on, store: (next) => (stores ? (stored.push(next), true) : false) };
  };

  it('turning detection off asks first; "Keep detection on" keeps it, "Use my terms only" stores off', () => {
    const d = detection(true);
    const host = render(<ProtectedTermsCard terms={termsSource([])} detection={d} />);
    const toggle = host.querySelector('[role="switch"]') as HTMLInputElement;
    expect(toggle.getAttribute('aria-label')).toBe('Automatic detection, Beta');
    act(() => toggle.click());
    expect(host.textContent).toContain('Turn off automatic detection?');
    act(() => button(host, 'Keep detection on').click());
    expect(d.stored).toEqual([]);
    act(() => toggle.click());
    act(() => button(host, 'Use my terms only').click());
    expect(d.stored).toEqual([false]);
    expect(toggle.getAttribute('aria-label')).toBe('Automatic detection, off');
    act(() => toggle.click());
    expect(d.stored).toEqual([false, true]);
  });

  it('a refused save of the switch says so and keeps the switch', () => {
    const host = render(<ProtectedTermsCard terms={termsSource([])} detection={detection(false, false)} />);
    act(() => (host.querySelector('[role="switch"]') as HTMLInputElement).click());
    expect(host.querySelector('[role="alert"]')?.textContent).toBe('Could not save this setting. Please try again.');
  });

  it.each([
    ['a name', 'Tamsin Quellby', ['Acme Ltd', 'Tamsin Quellby']],
    ['a common word', 'the', undefined],
    ['one letter', 'x', undefined],
    ['a placeholder', '[TOKEN_1]', undefined],
  ])('adding %s', (_, phrase, saved) => {
    const terms = termsSource(['Acme Ltd']);
    const host = render(<ProtectedTermsCard terms={terms} detection={detection(true)} />);
    typeInto(host.querySelector('input[type="text"]') as HTMLInputElement, phrase);
    act(() => button(host, 'Add').click());
    if (saved) {
      expect(terms.saved).toEqual([saved]);
      expect(host.querySelector(`[aria-label="Remove protected term ${phrase}"]`)).not.toBeNull();
    } else {
      expect(terms.saved).toEqual([]);
      expect(host.querySelector('[role="alert"]')?.textContent).toBe('Enter a specific name or detail to protect.');
    }
  });

  it('Add is disabled while blank; a chip removes its term', () => {
    const terms = termsSource(['Acme Ltd', 'Quellby']);
    const host = render(<ProtectedTermsCard terms={terms} detection={detection(true)} />);
    expect(button(host, 'Add').disabled).toBe(true);
    act(() => (host.querySelector('[aria-label="Remove protected term Quellby"]') as HTMLButtonElement).click());
    expect(terms.saved).toEqual([['Acme Ltd']]);
  });
});
