// @vitest-environment happy-dom
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index';
import type { Effort, NaturalLevel } from './answer_settings';
import type { ComposerFacts } from './conversation_controller';
import { Composer, type ComposerProps } from './Composer';
import { chooserEntries, modelConfigFromHealth } from './models';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const facts: ComposerFacts = {
  directAvailable: true,
  effortReady: true,
  thoroughAvailable: true,
  automaticDetection: true,
  ownModel: true,
  model: 'orvane_default',
  models: chooserEntries('open_research', modelConfigFromHealth({})),
};

let root: Root | undefined;
let host: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  host?.remove();
});

type Calls = { send: number; chooseMode: string[]; newChat: number; effort: string[]; answer: unknown[] };

function mount(props: Partial<ComposerProps> = {}, startDraft = '') {
  const calls: Calls = { send: 0, chooseMode: [], newChat: 0, effort: [], answer: [] };
  function Harness() {
    const [draft, setDraft] = useState(startDraft);
    const [answer, setAnswer] = useState<{ effort: Effort; level: NaturalLevel }>({
      effort: 'auto',
      level: 'natural_off',
    });
    return (
      <Composer
        draft={draft}
        busy={false}
        onDraft={setDraft}
        onSend={() => {
          calls.send += 1;
          setDraft('');
        }}
        onStop={() => {}}
        mode="open_research"
        facts={facts}
        hasReply={false}
        hasTable={false}
        answer={answer}
        onAnswer={(choice) => {
          calls.answer.push(choice);
          setAnswer((a) => ({ ...a, ...choice }));
        }}
        kloakWebSearch={false}
        onKloakWebSearch={() => {}}
        commands={{
          newChat: () => void (calls.newChat += 1),
          chooseMode: (mode) => void calls.chooseMode.push(mode),
          setEffort: (effort) => void calls.effort.push(effort),
        }}
        {...props}
      />
    );
  }
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<Harness />));
  return calls;
}

const field = () => host.querySelector<HTMLTextAreaElement>('textarea.composer-field')!;
const rows = () =>
  [...host.querySelectorAll('.slash-item')].map(
    (row) =>
      `${row.querySelector('.slash-name')!.textContent}${row.getAttribute('aria-selected') === 'true' ? '*' : ''}${
        row.getAttribute('aria-disabled') === 'true' ? ' (off)' : ''
      }`,
  );

function type(text: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field(), text);
    field().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function key(name: string, init: KeyboardEventInit = {}) {
  const event = new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init });
  act(() => void field().dispatchEvent(event));
  return event.defaultPrevented;
}

describe('Composer slash menu', () => {
  it('opens on "/", moves with the arrows (wrapping) and runs the highlighted row on Enter', () => {
    const calls = mount();
    type('/n');
    expect(rows()).toEqual(['/new*']);
    type('/');
    expect(host.querySelector('.slash-title')!.textContent).toBe(translate('slash.title'));
    // In Direct Chat, "direct" is listed disabled; the export commands have no writer here.
    expect(rows()).toEqual(['/picture*', '/new', '/kloak', '/direct (off)', '/thorough', '/quick', '/help']);
    key('ArrowUp');
    expect(rows().at(-1)).toBe('/help*');
    key('ArrowDown');
    key('ArrowDown');
    key('ArrowDown');
    expect(rows()[2]).toBe('/kloak*');
    expect(field().getAttribute('aria-activedescendant')).toBe('composer-slash-menu-kloak');
    expect(key('Enter')).toBe(true);
    expect(calls.chooseMode).toEqual(['protected']);
    expect(calls.send).toBe(0);
    expect(field().value).toBe('');
  });

  it('Tab runs too; a disabled row swallows Enter and runs nothing; Shift+Enter passes', () => {
    const calls = mount();
    type('/dir');
    expect(rows()).toEqual(['/direct* (off)']);
    expect(key('Enter')).toBe(true);
    expect([calls.chooseMode, calls.send, field().value]).toEqual([[], 0, '/dir']);
    expect(key('Enter', { shiftKey: true })).toBe(false);
    type('/q');
    expect(key('Tab')).toBe(true);
    expect(calls.effort).toEqual(['quick']);
  });

  it('Escape closes the menu for this draft; Enter then sends it, and typing on opens it again', () => {
    const calls = mount();
    type('/he');
    expect(key('Escape')).toBe(true);
    expect(rows()).toEqual([]);
    type('/hel');
    expect(rows()).toEqual(['/help*']);
    key('Escape');
    key('Enter');
    expect(calls.send).toBe(1);
  });

  it('/help lists every command; /picture puts the prompt in the draft', () => {
    mount();
    type('/help');
    key('Enter');
    expect(field().value).toBe('/');
    type('/pic');
    key('Enter');
    expect(field().value).toBe('Create a picture of ');
    expect(rows()).toEqual([]);
  });

  it('in Kloak Chat "/picture" is listed with its reason and Enter does nothing', () => {
    const calls = mount({ mode: 'protected' });
    type('/picture');
    expect(rows()).toEqual(['/picture* (off)']);
    expect(host.querySelector('.slash-reason')!.textContent).toBe(translate('slash.pictureInKloak'));
    key('Enter');
    expect([field().value, calls.send]).toEqual(['/picture', 0]);
  });
});

describe('Composer chips', () => {
  const chip = (label: string) => host.querySelector<HTMLButtonElement>(`button.chip[aria-label="${label}"]`);

  it.each([
    ['open_research', 'chrome.modeChip.directA11y', 'chats.mode.direct', 'chip direct'],
    ['protected', 'chrome.modeChip.kloakA11y', 'chats.mode.kloak', 'chip kloak'],
  ] as const)('the mode chip in %s', async (mode, a11y, text, className) => {
    mount({ mode });
    const button = chip(translate(a11y))!;
    expect([button.textContent, button.className, button.title]).toEqual([translate(text), className, '']);
    // Its tooltip is the application's own, beside the chip, not the web view's over it.
    act(() => void button.dispatchEvent(new PointerEvent('pointerover', { bubbles: true, pointerType: 'mouse' })));
    await vi.waitFor(() =>
      expect(document.querySelector('[role="tooltip"]')?.textContent).toBe(translate('chrome.modeChip.title')),
    );
  });

  it('the mode chooser starts the chosen mode and gives focus back to the chip on Escape', () => {
    const calls = mount();
    act(() => chip(translate('chrome.modeChip.directA11y'))!.click());
    const dialog = host.querySelector('[role="dialog"]')!;
    expect(dialog.querySelector('h2')!.textContent).toBe(translate('chrome.mode.title'));
    const options = [...dialog.querySelectorAll<HTMLButtonElement>('[role="radio"]')];
    expect(
      options.map((o) => [o.querySelector('.or-option-title')!.textContent, o.getAttribute('aria-checked')]),
    ).toEqual([
      [translate('chrome.mode.kloak'), 'false'],
      [translate('chrome.mode.direct'), 'true'],
    ]);
    expect(document.activeElement).toBe(options[1]);
    act(() => void dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(host.querySelector('[role="dialog"]')).toBeNull();
    expect(document.activeElement).toBe(chip(translate('chrome.modeChip.directA11y')));
    act(() => chip(translate('chrome.modeChip.directA11y'))!.click());
    act(() => host.querySelectorAll<HTMLButtonElement>('[role="radio"]')[0].click());
    expect(calls.chooseMode).toEqual(['protected']);
  });

  it('the model chip opens "AI Model" with the four models, their hints and badges, the current one marked', () => {
    const chosen: string[] = [];
    mount({ facts: { ...facts, model: 'gemini_default', ownModel: false }, onChooseModel: (id) => chosen.push(id) });
    const modelChip = chip('AI Model: Gemini')!;
    expect(modelChip.textContent).toBe('Gemini');
    act(() => modelChip.click());
    const dialog = host.querySelector('[role="dialog"]')!;
    expect(dialog.querySelector('h2')!.textContent).toBe('AI Model');
    const options = [...dialog.querySelectorAll<HTMLButtonElement>('[role="radio"]')];
    expect(
      options.map((o) => [
        o.querySelector('.or-option-title')!.firstChild!.textContent,
        [...o.querySelectorAll('.or-option-hint')].map((h) => h.textContent),
        o.querySelector('.model-badge')!.textContent,
        o.querySelector('.model-badge-note')!.textContent,
        o.getAttribute('aria-checked'),
      ]),
    ).toEqual([
      [
        'Orvane',
        ['Orvane’s self-hosted model · Default', 'Chat history is not retained or used for training.'],
        'MOST PRIVATE',
        'Nothing retained or used for training.',
        'false',
      ],
      ['GPT', ['Provided by OpenAI'], 'EXTERNAL', 'OpenAI · Provider policies apply.', 'false'],
      ['Gemini', ['Provided by Google'], 'EXTERNAL', 'Google · Provider policies apply.', 'true'],
      ['Grok', ['Provided by xAI'], 'EXTERNAL', 'xAI · Provider policies apply.', 'false'],
    ]);
    expect(options[2].querySelector('.model-current')!.textContent).toBe('Current');
    // The current model has focus; Escape closes and gives focus back to the chip.
    expect(document.activeElement).toBe(options[2]);
    act(() => void dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(host.querySelector('[role="dialog"]')).toBeNull();
    expect(document.activeElement).toBe(chip('AI Model: Gemini'));
    act(() => chip('AI Model: Gemini')!.click());
    act(() => host.querySelectorAll<HTMLButtonElement>('[role="radio"]')[3].click());
    expect(chosen).toEqual(['grok_default']);
    expect(host.querySelector('[role="dialog"]')).toBeNull();
  });

  it('without a chooser the composer draws no model chip; the chooser lists only what the mode offers', () => {
    mount();
    expect(host.querySelector('.model-chip')).toBeNull();
    act(() => root!.unmount());
    root = undefined;
    host.remove();
    mount({
      facts: { ...facts, models: chooserEntries('protected', modelConfigFromHealth({ protected_external: 'off' })) },
      onChooseModel: () => undefined,
    });
    act(() => chip('AI Model: Orvane')!.click());
    expect([...host.querySelectorAll('[role="radio"]')].map((o) => o.getAttribute('data-model'))).toEqual([
      'orvane_default',
    ]);
  });

  it('the answer chip opens the settings; a choice is passed on at once and the chip shows it', () => {
    const calls = mount();
    act(() => chip('Answer: Auto')!.click());
    const dialog = host.querySelector('[role="dialog"]')!;
    expect(dialog.querySelector('.or-body')!.textContent).toBe(translate('chrome.answer.sticky'));
    expect([...dialog.querySelectorAll('.or-note')].map((n) => n.textContent)).toEqual([
      translate('effort.autoHint'),
      translate('natural.offHint'),
    ]);
    const option = (title: string) =>
      [...dialog.querySelectorAll<HTMLButtonElement>('[role="radio"]')].find((o) => o.textContent === title)!;
    act(() => option(translate('effort.thorough')).click());
    act(() => option(translate('natural.clean')).click());
    expect(calls.answer).toEqual([{ effort: 'thorough' }, { level: 'natural_clean' }]);
    expect(chip('Answer: Thorough, Clean style')!.textContent).toBe('Thorough · Clean');
  });

  it.each([
    [{ ...facts, effortReady: false }, ['true', 'true', 'true'], 'effort.unavailable'],
    [{ ...facts, thoroughAvailable: false }, ['false', 'false', 'true'], 'effort.thoroughUnsupported'],
  ])('depth options are disabled with their note (%j)', (given, disabled, note) => {
    mount({ facts: given });
    act(() => chip('Answer: Auto')!.click());
    const depth = [...host.querySelectorAll<HTMLButtonElement>('[role="radiogroup"]')[0].querySelectorAll('button')];
    expect(depth.map((b) => String(b.disabled))).toEqual(disabled);
    expect([...host.querySelectorAll('.or-note')].map((n) => n.textContent)).toContain(translate(note));
  });

  it('Kloak Chat with automatic detection off says only the terms are hidden', () => {
    mount({ mode: 'protected', facts: { ...facts, automaticDetection: false } });
    expect(host.querySelector('.composer-note')!.textContent).toBe(translate('privacy.detection.offLine'));
  });
});

describe('Composer attach', () => {
  const attachButton = () => host.querySelector<HTMLButtonElement>('.composer-attach')!;
  const send = () => host.querySelector<HTMLButtonElement>('.composer-send')!;
  const withPointer = (coarse: boolean) =>
    vi
      .spyOn(globalThis, 'matchMedia')
      .mockImplementation((query: string) => ({ matches: coarse && query === '(pointer: coarse)' }) as MediaQueryList);
  afterEach(() => vi.restoreAllMocks());

  it('a mouse gets one "Attach a file" button that opens the file picker; "/file" opens it too', () => {
    withPointer(false);
    const picked: string[] = [];
    mount({
      attach: { attached: false, reading: false, onAttach: (kind) => void picked.push(kind) },
      commands: {
        newChat: () => undefined,
        chooseMode: () => undefined,
        setEffort: () => undefined,
        openFilePicker: () => void picked.push('slash'),
        exportReply: () => undefined,
      },
    });
    expect(attachButton().getAttribute('aria-label')).toBe(translate('attach.button'));
    act(() => attachButton().click());
    type('/');
    expect(rows()).toHaveLength(12);
    type('/fi');
    key('Enter');
    expect(picked).toEqual(['files', 'slash']);
  });

  it('a touch screen gets a menu of Photos, Camera and Files with the mode’s note', () => {
    withPointer(true);
    const picked: string[] = [];
    mount({
      mode: 'protected',
      attach: { attached: false, reading: false, onAttach: (kind) => void picked.push(kind) },
    });
    act(() => attachButton().click());
    const menu = host.querySelector('[role="menu"]')!;
    expect([...menu.querySelectorAll('[role="menuitem"]')].map((i) => i.textContent)).toEqual([
      translate('attach.menu.photos'),
      translate('attach.menu.camera'),
      translate('attach.menu.files'),
    ]);
    expect(menu.querySelector('.anchored-note')?.textContent).toBe(translate('attach.sheet.kloak'));
    act(() => (menu.querySelectorAll('[role="menuitem"]')[1] as HTMLElement).click());
    expect(picked).toEqual(['camera']);
  });

  it.each([
    ['a file alone can be sent', { attached: true, reading: false }, '', false, 1, 'attach.placeholder'],
    [
      'a long file asks for a focus',
      { attached: true, reading: false, longFile: true },
      '',
      false,
      1,
      'attach.placeholderReview',
    ],
    [
      'nothing goes while a file is read',
      { attached: true, reading: true },
      'Sum it up',
      true,
      0,
      'attach.placeholder',
    ],
    [
      'an empty draft without a file does not send',
      { attached: false, reading: false },
      '',
      true,
      0,
      'chrome.composer.placeholder',
    ],
  ])('%s', (_case, state, draft, disabled, sent, placeholder) => {
    withPointer(false);
    const calls = mount({ attach: { ...state, onAttach: () => undefined } }, draft);
    expect(field().placeholder).toBe(translate(placeholder));
    expect(send().disabled).toBe(disabled);
    key('Enter');
    expect(calls.send).toBe(sent);
    expect(attachButton().disabled).toBe(state.reading);
  });
});

// A field whose lines follow the form's layout: narrow beside the tools, 40 characters fit a
// line; expanded over the whole row, 80 do.
describe('Composer field height', () => {
  afterEach(() => {
    delete (HTMLTextAreaElement.prototype as { scrollHeight?: number }).scrollHeight;
    delete (HTMLTextAreaElement.prototype as { scrollTop?: number }).scrollTop;
  });

  it('a text that wraps expands the form and stays expanded while it grows; the field fits its lines', () => {
    Object.defineProperty(HTMLTextAreaElement.prototype, 'scrollHeight', {
      configurable: true,
      get(this: HTMLTextAreaElement) {
        const perLine = this.closest('.composer')?.classList.contains('expanded') ? 80 : 40;
        return Math.max(1, Math.ceil(this.value.length / perLine)) * 24;
      },
    });
    mount();
    const form = () => host.querySelector('form.composer, .composer')!;
    type('a'.repeat(30));
    expect(form().classList.contains('expanded')).toBe(false);
    expect(field().style.height).toBe('24px');
    type('a'.repeat(45));
    expect(form().classList.contains('expanded')).toBe(true);
    expect(field().style.height).toBe('24px');
    type('a'.repeat(90));
    expect(form().classList.contains('expanded')).toBe(true);
    expect(field().style.height).toBe('48px');
    type('a'.repeat(20));
    expect(form().classList.contains('expanded')).toBe(false);
    expect(field().style.height).toBe('24px');
  });

  // The chat screen's first drawing mounts an empty composer: a layout read in its commit would
  // run the screen's whole first layout inside it.
  it('an empty field is one line high without a layout read, on mount and once a tall text is cleared', () => {
    // Reading the height and setting the scroll both force a layout.
    let reads = 0;
    Object.defineProperty(HTMLTextAreaElement.prototype, 'scrollHeight', {
      configurable: true,
      get(this: HTMLTextAreaElement) {
        reads += 1;
        return Math.max(1, Math.ceil(this.value.length / 40)) * 24;
      },
    });
    Object.defineProperty(HTMLTextAreaElement.prototype, 'scrollTop', {
      configurable: true,
      get: () => 0,
      set: () => void (reads += 1),
    });
    mount();
    expect(reads).toBe(0);
    expect(field().style.height).toBe('24px');
    type('a'.repeat(200));
    expect(host.querySelector('.composer')!.classList.contains('expanded')).toBe(true);
    expect(field().style.height).toBe('120px');
    reads = 0;
    type('');
    expect(reads).toBe(0);
    expect(host.querySelector('.composer')!.classList.contains('expanded')).toBe(false);
    expect(field().style.height).toBe('24px');
  });
});
