// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { defaultViewSettings, PlaceholderVault, Scrubber } from '../kloak/index';
import { ReviewHost } from './ReviewHost';
import { ReviewSession } from './review_session';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

const iban = 'DE89 3704 0044 0532 0130 00';
const raw = `Please pay ${iban} and tell Tamsin Quellby about it.`;

async function openReview(terms: string[] = []) {
  const saved: string[][] = [];
  const session = new ReviewSession({
    terms: () => terms,
    saveTerms: async (list) => {
      saved.push(list);
      return true;
    },
    automaticDetection: () => true,
  });
  const vault = new PlaceholderVault('c');
  const scrubber = new Scrubber({ customTerms: terms });
  const findings = scrubber.collect(raw, vault, defaultViewSettings);
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<ReviewHost session={session} />));
  let choice: Promise<unknown> = Promise.resolve();
  act(() => {
    choice = session.port.choose({ findings, raw, vault });
  });
  return { host, choice, vault, saved, scrubber };
}

const pill = (host: HTMLElement, start: string) =>
  [...host.querySelectorAll<HTMLButtonElement>('button[aria-pressed]')].find((b) => b.textContent!.startsWith(start))!;

describe('review before sending', () => {
  it('the IBAN row is locked; the name set as written shows the consequence and leaves in clear', async () => {
    const { host, choice, vault, scrubber } = await openReview();
    expect(host.querySelector('h2')!.textContent).toBe('Review before sending');
    const ibanPill = pill(host, iban);
    expect(ibanPill.disabled).toBe(true);
    expect(ibanPill.getAttribute('aria-label')).toBe(`${iban}, required protection`);
    // The lock is drawn, not a glyph that needs an emoji font.
    expect(ibanPill.querySelector('svg.lock-mark')).not.toBeNull();
    expect(ibanPill.textContent).not.toContain('\u{1F512}');
    const name = pill(host, 'Tamsin Quellby');
    act(() => name.click());
    expect(name.getAttribute('aria-label')).toBe('Tamsin Quellby, will be sent as written');
    expect(host.querySelector('.or-note')!.textContent).toBe('Tamsin Quellby will be sent as written.');
    act(() => [...host.querySelectorAll('button')].find((b) => b.textContent === 'Send protected')!.click());
    const options = (await choice) as { acceptProposals: string[]; ignoreOriginals: string[] };
    expect(options.ignoreOriginals).toEqual(['Tamsin Quellby']);
    const body = scrubber.scrub(raw, vault, defaultViewSettings, [], options).scrubbed;
    expect(body).toContain('[TOKEN_1]');
    expect(body).toContain('Tamsin Quellby');
    expect(body).not.toMatch(/3704|0532/);
    expect(host.querySelector('[role="dialog"]')).toBeNull();
  });

  it('Escape cancels: nothing is chosen', async () => {
    const { host, choice } = await openReview();
    act(() => {
      host
        .querySelector('[role="dialog"]')!
        .dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(await choice).toBeNull();
  });

  it('adding a phrase that is not in the message says so; one that is becomes a row', async () => {
    const { host } = await openReview();
    act(() => [...host.querySelectorAll('button')].find((b) => b.textContent === '+ Add something')!.click());
    const input = host.querySelector('input:not([type])') as HTMLInputElement;
    const type = (value: string) =>
      act(() => {
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
        setter.call(input, value);
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
    type('Vorlanc');
    await act(async () => [...host.querySelectorAll('button')].find((b) => b.textContent === 'Add')!.click());
    // The finder asks the name model first, which takes a moment to give way to the rules here.
    await vi.waitFor(() => expect(host.textContent).toContain('Not added—“Vorlanc” was not found in this message.'), {
      timeout: 15_000,
    });
    type('Please pay');
    await act(async () => [...host.querySelectorAll('button')].find((b) => b.textContent === 'Add')!.click());
    await vi.waitFor(() => expect(host.textContent).toContain('“Please pay” is protected for this message.'), {
      timeout: 15_000,
    });
    expect(pill(host, 'Please pay').disabled).toBe(true);
  });
});
