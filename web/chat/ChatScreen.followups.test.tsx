// @vitest-environment happy-dom
// The follow-ups under the last answer on the main chat screen, against the stand-in service over
// loopback TLS: the "↳" suggestions of an "::ask" block and the choice card of a "::fork" block.
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../tools/stand-in-service/client.mjs';
import { translate } from '../i18n/index';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { createLocalSeal } from '../store/local_seal';
import { STORAGE_KEYS } from '../store/storage_keys';
import { MemoryStorage } from '../store/testing/memory_storage';
import { createSealingVault } from '../store/testing/sealing_vault';
import { ChatScreen } from './ChatScreen';
import { ChatScreenController } from './chat_screen_state';
import { withPorts } from './ports';
import { standInFetch } from './testing/stand_in_fetch.node';
import { scaled } from '../lib/testing/time';

type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  requests(): Promise<{ method: string; path: string; body: unknown }[]>;
  stop(): Promise<unknown>;
};
let svc: StandIn;

beforeAll(async () => {
  svc = await startStandIn({ lifetime: scaled(300_000) / 1000, startTimeoutMs: scaled(10_000) });
}, scaled(30_000));
afterAll(async () => {
  await svc?.stop();
});

let local: MemoryStorage;
let ui: Mounted | undefined;

beforeEach(async () => {
  await svc.reset();
  await svc.set('health', { status: 200, body: { ok: true } });
  local = new MemoryStorage();
});
afterEach(async () => {
  await ui?.unmount();
  ui = undefined;
});

async function mount(): Promise<Mounted> {
  const controller = new ChatScreenController({
    apiBase: svc.baseUrl,
    fetch: standInFetch(svc.caPath),
    stores: {
      local,
      session: new MemoryStorage(),
      seal: createLocalSeal(createSealingVault()),
      chats: new IDBFactory(),
      locks: null,
      prepareRecord: null,
      projects: null,
    },
    storage: local,
    env: {
      now: () => Date.parse('2026-03-04T05:06:07Z'),
      after(ms, run) {
        const id = setTimeout(run, ms);
        return { cancel: () => clearTimeout(id) };
      },
      browserOnline: () => true,
      visible: () => true,
      onWake: () => () => {},
    },
    ports: withPorts(),
    buildId: 'mac-1.0.8-099f4791',
    openUrl: () => {},
  });
  ui = await mountDom(<ChatScreen controller={controller} />);
  await vi.waitFor(() => expect(ui!.container.querySelector('[data-ready="true"]')).not.toBeNull(), {
    timeout: scaled(10_000),
  });
  return ui;
}

const $ = (selector: string) => ui!.container.querySelector<HTMLElement>(selector);
const $$ = (selector: string) => [...ui!.container.querySelectorAll<HTMLElement>(selector)];
const answers = () => $$('[data-role="assistant"]');
const suggestionTexts = () => $$('button.follow-up').map((b) => b.textContent);
const forkCard = () => $('form.fork-card');
const continueButton = () => ui!.button(translate('fork.continue'));
const sentTexts = async () =>
  (await svc.requests())
    .filter((r) => r.path === '/v1/chat')
    .map(
      (r) =>
        (JSON.parse(String(r.body)) as { messages: { role: string; content: string }[] }).messages
          .filter((m) => m.role === 'user')
          .at(-1)?.content,
    );

async function send(text: string, count: number) {
  await ui!.type($('textarea.composer-field'), text);
  await ui!.click($(`[aria-label="${translate('chrome.send')}"]`));
  await waitForAnswers(count);
}

async function waitForAnswers(count: number) {
  await vi.waitFor(
    () => {
      expect(answers()).toHaveLength(count);
      expect($('[data-ready="true"] .composer-send.stop')).toBeNull();
    },
    { timeout: scaled(10_000) },
  );
  await ui!.settle();
}

const FORK = [
  'Here are two ways to go about it.',
  '',
  '::fork',
  'Which kind of trip suits you best?',
  '- A quiet week by the sea',
  '- A busy city weekend',
].join('\n');

describe('the follow-ups under the last answer', { timeout: scaled(30_000) }, () => {
  it('an "::ask" block shows at most two "↳" buttons, never its raw text; pressing one sends it', async () => {
    const reply = [
      'Rome is lovely in spring.',
      '::ask',
      '- Would you like a three-day itinerary?',
      '- What are your travel dates?',
      '- Compare Rome and Florence for a first visit',
      '- Which neighbourhood is best for food?',
    ].join('\n');
    await svc.set('chat', { reply });
    await mount();
    await send('Tell me about Rome', 1);

    expect(answers()[0].textContent).toContain('Rome is lovely in spring.');
    expect(ui!.text()).not.toContain('::ask');
    expect(ui!.text()).not.toContain('travel dates');
    expect(suggestionTexts()).toEqual([
      '↳Give me a three-day itinerary.',
      '↳Compare Rome and Florence for a first visit',
    ]);
    expect($('button.follow-up')?.getAttribute('aria-label')).toBe(
      `${translate('followup.a11y')}: Give me a three-day itinerary.`,
    );

    await svc.set('chat', { reply: 'Day one: the Forum.' });
    await ui!.click($('button.follow-up'));
    expect(suggestionTexts()).toEqual([]);
    await waitForAnswers(2);
    expect((await sentTexts()).at(-1)).toBe('Give me a three-day itinerary.');
    expect(suggestionTexts()).toEqual([]);
  });

  it('a "::fork" block marked by the service shows the card; Continue sends the choice, and a repeat is not shown again', async () => {
    await svc.set('chat', { reply: FORK, done: { fork_ok: true } });
    await mount();
    await send('Tell me about holidays', 1);

    expect(ui!.text()).not.toContain('::fork');
    expect(forkCard()?.getAttribute('aria-label')).toBe(translate('fork.a11y'));
    expect($('.fork-question')?.textContent).toBe('Which kind of trip suits you best?');
    expect($$('.fork-choice').map((c) => c.textContent)).toEqual(['A quiet week by the sea', 'A busy city weekend']);
    expect(continueButton().disabled).toBe(true);

    await ui!.click($$('.fork-choice input')[1]);
    expect(continueButton().disabled).toBe(false);
    await ui!.click(continueButton());
    expect(forkCard()).toBeNull();
    await waitForAnswers(2);
    expect((await sentTexts()).at(-1)).toBe('A busy city weekend');
    // The same card again right after the user chose from it stays away.
    expect(forkCard()).toBeNull();
  });

  it.each([
    ['a reply the service did not mark, to a text that calls for no choices', 'Tell me about holidays', false],
    ['a reply the service did not mark, to a text that asks for a plan', 'Help me plan a holiday for June', true],
  ])('the card for %s: shown %s', async (_name, asked, shown) => {
    await svc.set('chat', { reply: FORK });
    await mount();
    await send(asked, 1);
    expect(forkCard() !== null).toBe(shown);
  });

  it('Kloak: a card or a suggestion that would carry the protected value is not shown', async () => {
    local.setItem(STORAGE_KEYS.defaultResearch, '0');
    const reply = [
      'I can draft it.',
      '::ask',
      '- What about a note to jane.doe@example.com?',
      '::fork',
      'Which address should the letter go to?',
      '- Write to [TOKEN_1]',
      '- Write to the landlord instead',
    ].join('\n');
    await svc.set('chat', { reply, done: { fork_ok: true } });
    await mount();
    await send('Please write to jane.doe@example.com about the lease', 1);
    expect(answers()[0].textContent).toContain('I can draft it.');
    expect([forkCard(), suggestionTexts()]).toEqual([null, []]);
  });
});
