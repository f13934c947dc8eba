// @vitest-environment happy-dom
// The document review drawn by the review host over the real masking engine: what the user
// chooses on its screens is what the next scrub does.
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

const NAME = 'Tamsin Quellby';
const IBAN = 'DE89 3704 0044 0532 0130 00';
const raw = `Summarize the attached document.\n\nAttached file: contract.txt\nPay ${IBAN} to ${NAME} for the Brackenfold lease.`;

type Options = { acceptProposals: string[]; ignoreOriginals: string[] };

async function openHub() {
  let terms: string[] = [];
  const saved: string[][] = [];
  const session = new ReviewSession({
    terms: () => terms,
    saveTerms: async (list) => {
      terms = list;
      saved.push(list);
      return true;
    },
    automaticDetection: () => true,
  });
  const vault = new PlaceholderVault('c');
  const scrubber = new Scrubber();
  const findings = scrubber.collect(raw, vault, defaultViewSettings);
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<ReviewHost session={session} />));
  let choice: Promise<Options | null> = Promise.resolve(null);
  act(() => {
    choice = session.port.choose({
      findings,
      raw,
      vault,
      attached: { name: 'contract.txt' },
    }) as Promise<Options | null>;
  });
  // What the turn would send with the choices made.
  const sent = (options: Options) => scrubber.scrub(raw, vault, defaultViewSettings, [], options).scrubbed;
  return { host, choice: () => choice, saved, sent };
}

const text = (host: HTMLElement, selector: string) =>
  [...host.querySelectorAll(selector)].map((element) => element.textContent);

function button(host: HTMLElement, label: string): HTMLButtonElement {
  const found = [...host.querySelectorAll<HTMLButtonElement>('button')].find(
    (b) => b.textContent === label || b.getAttribute('aria-label') === label || b.textContent?.includes(label),
  );
  if (!found) throw new Error(`no button ${label}`);
  return found;
}

const click = (host: HTMLElement, label: string) => act(() => button(host, label).click());

const findingRow = (host: HTMLElement, original: string) =>
  [...host.querySelectorAll<HTMLLIElement>('.hub-finding')].find((li) =>
    li.getAttribute('aria-label')!.startsWith(`${original}, `),
  )!;

const pressEscape = () =>
  act(() => {
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  });

function type(input: HTMLInputElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const title = (host: HTMLElement) => host.querySelector('[role="dialog"] h2')!.textContent;

describe('the document review', () => {
  it('opens for an attached file; a name set as written on the Kloak screen leaves in clear, the IBAN never', async () => {
    const { host, choice, sent } = await openHub();
    expect(title(host)).toBe('Review privacy controls');
    expect(host.querySelector('.hub-file')!.textContent).toBe('contract.txt');
    expect(text(host, '.hub-card-line')).toEqual(['0 matched in this document', '2 of 2 protected']);

    click(host, 'Review');
    expect(title(host)).toContain('Kloak Detection');
    expect(findingRow(host, IBAN).querySelector('button')).toBeNull();
    act(() => findingRow(host, NAME).querySelector('button')!.click());
    expect(findingRow(host, NAME).getAttribute('aria-label')).toMatch(
      new RegExp(`^${NAME}, \\[Kloak_\\d+\\], will be sent as written$`),
    );
    expect(findingRow(host, NAME).querySelector('button')!.textContent).toBe('Restore');
    click(host, 'Save');
    expect(text(host, '.hub-card-line')).toEqual(['0 matched in this document', '1 of 2 protected']);

    click(host, 'Continue');
    expect(title(host)).toBe('Ready to submit');
    expect(text(host, '.hub-summary li')).toEqual([
      '0 My Protected Terms protected',
      '1 Kloak finding protected',
      '1 Kloak finding sent as written',
    ]);
    click(host, 'Submit');
    const options = (await choice())!;
    expect(options.ignoreOriginals).toEqual([NAME]);
    const body = sent(options);
    expect(body).toContain(NAME);
    expect(body).not.toMatch(/3704|0532/);
    expect(host.querySelector('[role="dialog"]')).toBeNull();
  });

  it('turning detection off asks first; turned off, every finding goes as written but the IBAN', async () => {
    const { host, choice, sent } = await openHub();
    click(host, 'Review');
    const toggle = () => act(() => host.querySelector<HTMLInputElement>('input[role="switch"]')!.click());
    toggle();
    expect(host.querySelector('[role="alertdialog"]')!.textContent).toContain(
      'Only My Protected Terms will be masked, and card, bank account, IBAN, passport and ID numbers always stay masked. Anything else—including names—may be sent as written.',
    );
    // Escape answers the question, not the screen.
    pressEscape();
    expect(host.querySelector('[role="alertdialog"]')).toBeNull();
    expect(host.querySelector<HTMLInputElement>('input[role="switch"]')!.checked).toBe(true);
    expect(title(host)).toContain('Kloak Detection');

    toggle();
    click(host, 'Turn off');
    expect(host.querySelector<HTMLInputElement>('input[role="switch"]')!.checked).toBe(false);
    // The IBAN stays masked with detection off, and the screen says so, not "every finding".
    expect(host.textContent).toContain(
      'Kloak is off. Card, bank and ID numbers stay protected; every other finding will be sent as written.',
    );
    expect(host.textContent).toContain(
      'Kloak Detection disabled. Card, bank and ID numbers stay protected; every other finding will be sent as written.',
    );
    expect(host.textContent).not.toContain('Every finding will be sent as written.');
    expect(host.querySelector('.hub-search')).toBeNull();
    click(host, 'Save');
    click(host, 'Continue');
    expect(text(host, '.hub-summary li')).toEqual([
      '0 My Protected Terms protected',
      'Kloak Detection disabled',
      '1 Kloak finding protected',
      '1 Kloak finding sent as written',
    ]);
    click(host, 'Submit');
    const options = (await choice())!;
    const body = sent(options);
    expect(body).toContain(NAME);
    expect(body).not.toMatch(/3704|0532/);
  });

  it('Escape leaves the Kloak screen without its changes, and cancels the review from the hub', async () => {
    const { host, choice } = await openHub();
    click(host, 'Review');
    const search = host.querySelector<HTMLInputElement>('.hub-search')!;
    type(search, 'quell');
    expect(host.querySelectorAll('.hub-finding')).toHaveLength(1);
    type(search, 'nothing like it');
    expect(host.textContent).toContain('No findings match this search.');
    type(search, '');
    act(() => findingRow(host, NAME).querySelector('button')!.click());
    pressEscape();
    expect(title(host)).toBe('Review privacy controls');
    expect(text(host, '.hub-card-line')[1]).toBe('2 of 2 protected');
    pressEscape();
    expect(await choice()).toBeNull();
  });

  it('a term added on the terms screen is saved and masked; Cancel takes this visit’s terms back', async () => {
    const { host, choice, saved, sent } = await openHub();
    click(host, 'My Protected Terms');
    expect(host.textContent).toContain('No saved terms matched.');
    const input = () => host.querySelector<HTMLInputElement>('.hub-term-form input')!;
    const add = async (phrase: string, expected: string) => {
      type(input(), phrase);
      await act(async () => button(host, 'Add protected term').click());
      // The finder asks the name model first, which takes a moment to give way to the rules here.
      await vi.waitFor(() => expect(host.querySelector('[role="status"]')!.textContent).toBe(expected), {
        timeout: 15_000,
      });
    };
    await add('Nowhere', 'Not added—“Nowhere” was not found in this document.');
    await add('Brackenfold', '“Brackenfold” is now protected.');
    expect(saved.at(-1)).toEqual(['Brackenfold']);
    expect(findingRow(host, 'Brackenfold').getAttribute('aria-label')).toMatch(
      /^Brackenfold, \[Kloak_\d+\], protected$/,
    );

    await act(async () => button(host, 'Cancel').click());
    await vi.waitFor(() => expect(title(host)).toBe('Review privacy controls'));
    expect(saved.at(-1)).toEqual([]);
    await vi.waitFor(() => expect(text(host, '.hub-card-line')[0]).toBe('0 matched in this document'), {
      timeout: 15_000,
    });

    click(host, 'My Protected Terms');
    await add('Brackenfold', '“Brackenfold” is now protected.');
    click(host, 'Save');
    expect(text(host, '.hub-card-line')[0]).toBe('1 matched in this document');
    click(host, 'Continue');
    click(host, 'Submit');
    const body = sent((await choice())!);
    expect(body).not.toContain('Brackenfold');
    expect(saved.at(-1)).toEqual(['Brackenfold']);
  });
});
