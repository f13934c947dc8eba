// @vitest-environment happy-dom
// The model chooser ("AI Model") on the main chat screen against the stand-in service: the
// Direct consent, the chosen model on the request and the answer, keeping and dropping the
// model, the Kloak consent, the comparison, and what /health offers.
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { byLabel, chatPosts, click, container, messages, mount, send, svc, world } from './testing/screen_suite.node';
import { scaled } from '../lib/testing/time';
import { screenSuite } from './testing/screen_suite.node';

screenSuite();

const chip = () => container.querySelector<HTMLElement>('.model-chip');
const options = () =>
  [...container.querySelectorAll<HTMLElement>('.model-option')].map((o) => ({
    id: o.getAttribute('data-model'),
    checked: o.getAttribute('aria-checked') === 'true',
  }));
const dialogTitle = () => container.querySelector('[role="dialog"] h2')?.textContent ?? null;
const dialogButton = (text: string) =>
  [...container.querySelectorAll<HTMLElement>('[role="dialog"] button')].find((b) => b.textContent === text) ?? null;
const lastBody = async () => JSON.parse(String((await chatPosts()).at(-1)!.body));

async function choose(id: string) {
  await click(chip());
  await click(container.querySelector<HTMLElement>(`.model-option[data-model="${id}"]`));
}

describe('the model chooser', { timeout: scaled(30_000) }, () => {
  it('Direct Chat: GPT after its consent, on the request and the answer; a new chat keeps it, Kloak Chat does not', async () => {
    const screen = await mount();
    await click(chip());
    expect(options()).toEqual([
      { id: 'orvane_default', checked: true },
      { id: 'gpt_default', checked: false },
      { id: 'gemini_default', checked: false },
      { id: 'grok_default', checked: false },
    ]);
    await click(container.querySelector<HTMLElement>('.model-option[data-model="gpt_default"]'));
    expect(dialogTitle()).toBe('Use GPT for this Direct Chat request?');
    // Cancel keeps Orvane.
    await click(dialogButton(translate('common.cancel')));
    expect(screen.snapshot().model).toBe('orvane_default');

    await choose('gpt_default');
    await click(dialogButton('Use GPT'));
    expect(screen.snapshot().model).toBe('gpt_default');
    expect(chip()?.textContent).toBe('GPT');
    expect(container.querySelector('[data-role="model-line"]')?.textContent).toBe('GPT may keep or use what you send.');

    await send('Plan a picnic');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    expect(await lastBody()).toMatchObject({ research_provider: 'gpt_default', privacy_mode: 'open_research' });
    await vi.waitFor(() =>
      expect(container.querySelector('.thread-assistant .answer-model')?.textContent).toBe('Answered by GPT'),
    );
    expect(container.querySelector('.thread-assistant')?.textContent).toContain('From gpt_default: You said:');

    // Confirmed once in this page session: choosing it again asks nothing.
    await choose('orvane_default');
    await choose('gpt_default');
    expect(dialogTitle()).toBeNull();
    expect(screen.snapshot().model).toBe('gpt_default');

    // "Don't show this again" stores the skip; a new Direct chat keeps the model.
    await choose('grok_default');
    await act(async () => container.querySelector<HTMLInputElement>('[role="dialog"] input[type="checkbox"]')!.click());
    await click(dialogButton('Use Grok'));
    expect(JSON.parse(world.local.getItem(STORAGE_KEYS.researchConsentSkip)!)).toEqual({ grok_default: true });
    await act(async () => screen.conversation.newChat());
    expect(screen.snapshot().model).toBe('grok_default');

    // Kloak Chat starts with Orvane again.
    await act(async () => screen.conversation.chooseMode('protected'));
    expect(screen.snapshot()).toMatchObject({ mode: 'protected', model: 'orvane_default' });
    expect(chip()?.textContent).toBe('Orvane');
  });

  it('Kloak Chat: "Use Orvane instead" sends nothing; "Continue with Gemini" stores the consent and sends the pending text', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    const screen = await mount();
    await choose('gemini_default');
    expect(dialogTitle()).toBeNull();
    expect(screen.snapshot().model).toBe('gemini_default');

    await send('Plan a picnic');
    await vi.waitFor(() => expect(dialogTitle()).toBe('Use Gemini with Kloak protection?'));
    await click(dialogButton('Use Orvane instead'));
    await vi.waitFor(() => expect(screen.snapshot().model).toBe('orvane_default'));
    expect(await chatPosts()).toEqual([]);
    expect(world.local.getItem(STORAGE_KEYS.protectedExternalConsent)).toBeNull();

    await choose('gemini_default');
    await send('Plan a picnic');
    await vi.waitFor(() => expect(dialogTitle()).toBe('Use Gemini with Kloak protection?'));
    await click(dialogButton('Continue with Gemini'));
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    expect(await lastBody()).toMatchObject({ research_provider: 'gemini_default', privacy_mode: 'protected' });
    expect(JSON.parse(world.local.getItem(STORAGE_KEYS.protectedExternalConsent)!)).toEqual({ gemini_default: '3' });
  });

  it('a long file under review keeps Kloak Chat with Orvane and says so', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    const screen = await mount();
    expect(
      await act(async () => screen.conversation.chooseModel('gpt_default', { withPhoto: false, reviewActive: true })),
    ).toBe(false);
    expect(screen.snapshot()).toMatchObject({ model: 'orvane_default', notice: translate('chooser.longFilesOrvane') });
  });

  it('compares an answer with another model after its consent; the alternative shows beside it', async () => {
    const screen = await mount();
    await send('Plan a picnic');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    const trigger = await vi.waitFor(() => {
      const found = byLabel(translate('chooser.compare'));
      expect(found).not.toBeNull();
      return found!;
    });
    await click(trigger);
    const items = [...container.querySelectorAll<HTMLElement>('[role="menu"] [role="menuitem"]')];
    expect(items.map((i) => i.textContent)).toEqual(['GPT', 'Gemini', 'Grok']);
    await click(items[1]);
    await vi.waitFor(() => expect(dialogTitle()).toBe('Use Gemini for this Direct Chat request?'));
    await click(dialogButton('Use Gemini'));
    const alternative = await vi.waitFor(() => {
      const found = container.querySelector('.thread-alt[data-model="gemini_default"]');
      expect(found?.getAttribute('data-status')).toBe('done');
      return found!;
    });
    expect(alternative.textContent).toContain('Answer from Gemini');
    expect(alternative.textContent).toContain('From gemini_default: You said: Plan a picnic');
    // The model stays Orvane; the compared model is not offered again for Gemini's own answer.
    expect(screen.snapshot().model).toBe('orvane_default');

    await svc.set('chat', { mode: 'empty' });
    await click(byLabel(translate('chooser.compare')));
    await click([...container.querySelectorAll<HTMLElement>('[role="menu"] [role="menuitem"]')][0]);
    expect(dialogTitle()).toBe('Use GPT for this Direct Chat request?');
    await click(dialogButton('Use GPT'));
    await vi.waitFor(() =>
      expect(container.querySelector('.thread-alt[data-model="gpt_default"]')?.textContent).toContain(
        translate('chrome.compare.couldNotReach'),
      ),
    );
  });

  it.each([
    {
      name: 'outside models off in Kloak Chat',
      start: '0',
      health: { ok: true, protected_external: 'off' },
      offered: ['orvane_default'],
    },
    { name: 'Direct Chat off', start: '1', health: { ok: true, open_research: 'off' }, offered: ['orvane_default'] },
    {
      name: 'only Grok listed for Direct Chat',
      start: '1',
      health: { ok: true, research_providers: ['grok_default'] },
      offered: ['orvane_default', 'grok_default'],
    },
  ])('/health with $name offers $offered', async ({ start, health, offered }) => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, start);
    await svc.set('health', { body: health });
    const screen = await mount();
    await vi.waitFor(() => expect(screen.conversation.composerFacts().models.map((m) => m.id)).toEqual(offered));
    await click(chip());
    expect(options().map((o) => o.id)).toEqual(offered);
  });
});
