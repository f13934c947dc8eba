// @vitest-environment happy-dom
// The main chat screen against the stand-in service over loopback TLS, with its chats kept in
// an in-memory IndexedDB.
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting, translate } from '../i18n/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { leaveHandlers } from './ChatScreen';
import { listChats } from './chat_store';
import { createChatNotices } from './chat_notices';
import type { ChatScreenDeps } from './chat_screen_state';
import { withPorts } from './ports';
import {
  byLabel,
  chatPosts,
  click,
  container,
  field,
  messages,
  mount,
  revealToggle,
  screenSuite,
  send,
  svc,
  type,
  unmount,
  world,
} from './testing/screen_suite.node';
import { quietPeriod, scaled } from '../lib/testing/time';

screenSuite();

// Real TLS and IndexedDB on a shared machine: a turn can take seconds, which is no fault.
describe('ChatScreen', { timeout: scaled(20_000) }, () => {
  it('keeps a Direct chat at once; it is in the rail under Today and opens again after a reload', async () => {
    await svc.set('chat', { reply: 'Ghent has great waffles.' });
    await mount();
    await send('Plan a weekend in Ghent');
    await vi.waitFor(() =>
      expect(messages()).toEqual([
        ['user', 'Plan a weekend in Ghent'],
        ['assistant', 'Ghent has great waffles.'],
      ]),
    );
    await vi.waitFor(async () => expect(await listChats(world.stores)).toHaveLength(1));

    await unmount();
    await mount();
    const group = container.querySelector(`section[aria-labelledby="rail-group-today"]`);
    expect(group?.querySelector('h2')?.textContent).toBe(translate('chats.group.today'));
    const entry = group?.querySelector<HTMLElement>('.rail-link');
    expect(entry?.querySelector('.rail-item-title')?.textContent).toBe('Plan a weekend in Ghent');
    await click(entry!);
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    expect(messages()[1]).toEqual(['assistant', 'Ghent has great waffles.']);
    expect(entry?.getAttribute('aria-current')).toBe('true');
  });

  it('a German screen shows the notice of a clipped turn in German, without the progress note', async () => {
    applyLanguageSetting('de', { platform: 'mac' });
    try {
      world.local.setItem(STORAGE_KEYS.defaultResearch, '1');
      await svc.set('chat', { reply: 'Verstanden.' });
      // The engine's notices reach the screen the way the app wires them.
      await mount(undefined, undefined, withPorts({ notices: createChatNotices() }));
      // Far past the window: the turn's text is clipped before it is sent.
      await send(`Fasse das zusammen:\n${'Ein langer Absatz über den Vertrag. '.repeat(400)}`);
      await vi.waitFor(() => expect(messages()).toHaveLength(2));
      const shown = [...container.querySelectorAll('.notice[role="status"]')].map((n) => n.textContent);
      expect(shown).toContain(translate('progress.fileClipped'));
      expect(translate('progress.fileClipped')).toMatch(/^Ein Teil dieser Datei/);
      expect(shown.join(' ')).not.toMatch(/omitted|compressing/);
    } finally {
      applyLanguageSetting('en-US', { platform: 'mac' });
    }
  });

  it('with /health failing while the browser is offline, Send shows the offline line and posts nothing', async () => {
    await svc.set('health', { status: 503, body: { ok: false } });
    world.online = false;
    await mount();
    // The first probe runs 250 ms after mounting; its failed answer is what Send reads.
    await vi.waitFor(async () =>
      expect((await svc.requests()).some((r: { path: string }) => r.path === '/health')).toBe(true),
    );
    // The screen shows nothing of the answer until Send: room for it to be read.
    await act(async () => quietPeriod(scaled(300)));
    await send('Is anyone there?');
    expect(container.querySelector('.notice')?.textContent).toBe('Connect to the internet to send this message.');
    expect(await chatPosts()).toEqual([]);
    expect(messages()).toEqual([]);
    expect(field().value).toBe('Is anyone there?');
  });

  it.each([
    ['Kloak', '0', 'Charge 4111 1111 1111 1111 for the ferry', 'kloak', { CARD_NUMBER: 1 }],
    ['Direct', '1', 'Plan a walk by the lake', 'direct', {}],
  ] as const)(
    '%s: the send hands its privacy receipt to the ledger, for this chat',
    async (_, research, text, mode, kloaks) => {
      world.local.setItem(STORAGE_KEYS.defaultResearch, research);
      await svc.set('chat', { reply: 'Noted.' });
      const receipts: Parameters<NonNullable<ChatScreenDeps['onReceipt']>>[0][] = [];
      const screen = await mount(undefined, (envelope) => void receipts.push(envelope));
      await send(text);
      await vi.waitFor(() => expect(messages()).toHaveLength(2));
      await vi.waitFor(() => expect(receipts).toHaveLength(1));
      expect(receipts[0].receipt).toMatchObject({ mode, outcome: 'sent', kloaks });
      expect(receipts[0].conversationId).toBeTruthy();
      expect(receipts[0].conversationId).toBe(screen.snapshot().conversationId);
    },
  );

  it.each([
    ['Kloak Chat', 1, '0'],
    ['Direct Chat', 0, '1'],
  ])(
    'started in %s, the name model is asked to load %i time(s) at once, and once in all',
    async (_mode, atStart, pref) => {
      world.local.setItem(STORAGE_KEYS.defaultResearch, pref);
      let asked = 0;
      const screen = await mount(undefined, undefined, undefined, { prepareNameFinder: () => void (asked += 1) });
      expect(asked).toBe(atStart);
      await act(async () => screen.conversation.chooseMode('protected'));
      await act(async () => screen.conversation.chooseMode('open_research'));
      await act(async () => screen.conversation.chooseMode('protected'));
      expect(asked).toBe(1);
    },
  );

  it('Stop before any text leaves the message without an answer', async () => {
    await svc.set('chat', { mode: 'stall', reply: '' });
    await mount();
    await send('Tell me a long story');
    await vi.waitFor(() => expect(byLabel(translate('chrome.stop'))).not.toBeNull());
    await vi.waitFor(async () => expect(await chatPosts()).toHaveLength(1));
    await click(byLabel(translate('chrome.stop')));
    await act(async () => quietPeriod(1_500));
    expect(messages()).toEqual([['user', 'Tell me a long story']]);
    expect(byLabel(translate('chrome.send'))).not.toBeNull();
  });

  it('Stop after some text adds nothing to the thread and says it stopped', async () => {
    await svc.set('chat', { mode: 'stall', reply: 'Once upon a time', pieces: 1 });
    await mount();
    await send('Tell me a long story');
    await vi.waitFor(() => expect(container.querySelector('[data-role="streaming"]')?.textContent).toContain('Once'));
    await click(byLabel(translate('chrome.stop')));
    await vi.waitFor(() =>
      expect(container.querySelector('.dock .notice')?.textContent).toBe(translate('reply.stopped')),
    );
    expect(messages()).toEqual([['user', 'Tell me a long story']]);
  });

  it('a failed reply is shown as a failure, without Copy or Export', async () => {
    await svc.set('chat', { mode: 'http', status: 500 });
    await mount();
    await send('Plan a picnic');
    await vi.waitFor(() =>
      expect(messages()).toEqual([
        ['user', 'Plan a picnic'],
        ['assistant', 'Reply didn’t come through. Send again.'],
      ]),
    );
    const answer = container.querySelector('[data-role="assistant"]')!;
    expect(answer.getAttribute('data-ending')).toBe('failed');
    // The actions come once the turn has ended.
    const more = `[aria-label="${translate('reply.more.a11y')}"]`;
    await vi.waitFor(() => expect(answer.querySelector(more)).not.toBeNull());
    await click(answer.querySelector<HTMLElement>(more));
    const shown = [...answer.querySelectorAll('button')].map((b) => b.getAttribute('aria-label') ?? b.textContent);
    expect(shown).not.toContain(translate('reply.copy'));
    expect(shown).not.toContain(translate('reply.speak'));
    expect(shown).not.toContain(translate('reply.more.export'));
    expect(shown).toContain(translate('reply.regenerate'));
  });

  it('Kloak: the address leaves masked, shows as a Kloak, reveals on the toggle, and is kept only on Keep Chat', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('chat', { reply: 'I will write to [TOKEN_1] today.' });
    await mount();
    await send('Please write to jane.doe@example.com about the lease');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));

    const posted = JSON.stringify((await chatPosts())[0].body);
    expect(posted).toContain('[TOKEN_1]');
    expect(posted).not.toContain('jane.doe@example.com');
    expect(messages()).toEqual([
      ['user', 'Please write to [Kloak_1] about the lease'],
      ['assistant', 'I will write to [Kloak_1] today.'],
    ]);

    await click(revealToggle());
    expect(messages()).toEqual([
      ['user', 'Please write to jane.doe@example.com about the lease'],
      ['assistant', 'I will write to jane.doe@example.com today.'],
    ]);

    expect(await listChats(world.stores)).toEqual([]);
    await click(
      container.querySelector<HTMLElement>(`.header-actions [aria-label="${translate('chats.keep.confirm')}"]`),
    );
    const dialog = container.querySelector('[role="dialog"]');
    expect(dialog?.querySelector('h2')?.textContent).toBe(translate('chats.keep.title'));
    await click(
      [...dialog!.querySelectorAll<HTMLElement>('button')].find(
        (b) => b.textContent === translate('chats.keep.confirm'),
      )!,
    );
    await vi.waitFor(async () => expect(await listChats(world.stores)).toHaveLength(1));
    const [kept] = await listChats(world.stores);
    expect(kept.conversationMode).toBe('protected');
  });

  it('Kloak: a type the user keeps as a Kloak stays one when the values are revealed', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    world.local.setItem(STORAGE_KEYS.keepTokens, '["EMAIL"]');
    await svc.set('chat', { reply: 'I will write to [TOKEN_1] today.' });
    await mount();
    await send('Please write to jane.doe@example.com about the lease');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    await click(revealToggle());
    expect(messages()).toEqual([
      ['user', 'Please write to [Kloak_1] about the lease'],
      ['assistant', 'I will write to [Kloak_1] today.'],
    ]);
  });

  // "orvane:direct" in a reply and "New chat" (the rail's and the fresh-chat banner's) leave an
  // unkept Kloak chat only when the user says so.
  it.each([
    ['a Direct link', 'research.leave.title', 'research.keep', 'research.switch', 'open_research'],
    ['New chat', 'chat.newChat.discardTitle', 'chat.newChat.discardCancel', 'chat.newChat.discardConfirm', 'protected'],
  ] as const)('%s asks before dropping an unkept Kloak chat', async (way, title, stay, go, after) => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('chat', { reply: 'Noted.' });
    const screen = await mount();
    await send('Remember the blue door');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    const handlers = leaveHandlers(screen.conversation);
    const leave = () => (way === 'a Direct link' ? handlers.onDirectLink() : handlers.onNewChat());
    const answerWith = async (key: string) => {
      const dialog = container.querySelector('[role="alertdialog"]');
      expect(dialog?.querySelector('h2')?.textContent).toBe(translate(title));
      await click([...dialog!.querySelectorAll<HTMLElement>('button')].find((b) => b.textContent === translate(key))!);
    };

    let leaving!: Promise<unknown>;
    await act(async () => {
      leaving = leave();
    });
    await answerWith(stay);
    await act(async () => leaving);
    expect(messages()).toHaveLength(2);
    expect(screen.snapshot().mode).toBe('protected');

    await act(async () => {
      leaving = leave();
    });
    await answerWith(go);
    await act(async () => leaving);
    expect(messages()).toEqual([]);
    expect(screen.snapshot().mode).toBe(after);
    expect(await listChats(world.stores)).toEqual([]);

    // With nothing to lose there is no question.
    await act(async () => {
      await leave();
    });
    // A dialog answered before fades out first.
    await vi.waitFor(() => expect(container.querySelector('[role="alertdialog"]')).toBeNull());
  });

  it('Report a problem opens the report mail with the reply reference and nothing from the chat', async () => {
    await svc.set('chat', { reply: 'Here is a private answer.', requestId: '0123abcd4567ef89' });
    await mount();
    await send('Something private');
    // The actions appear once the turn has ended.
    await vi.waitFor(() => expect(byLabel(translate('reply.more.a11y'))).not.toBeNull());
    await click(byLabel(translate('reply.more.a11y')));
    await click(
      [...container.querySelectorAll<HTMLElement>('[role="menuitem"]')].find(
        (b) => b.textContent === translate('report.action'),
      )!,
    );
    expect(world.opened).toHaveLength(1);
    const body = [
      'What went wrong? Write it here:',
      '',
      '',
      'Orvane does not keep your chats, so we cannot see this reply. If you want us to see it, paste the text into this message yourself.',
      '',
      'These details help us find the problem. They contain nothing from your chat:',
      'About: a reply',
      'App: mac-1.0.8-099f4791',
      'Platform: Web',
      'Time: 2026-03-04 05:06 UTC',
      'Reference: 0123abcd',
    ].join('\r\n');
    expect(world.opened[0]).toBe(
      `mailto:support@orvane.app?subject=${encodeURIComponent('Orvane: problem with a reply')}&body=${encodeURIComponent(body)}`,
    );
    expect(decodeURIComponent(world.opened[0])).not.toContain('private');
  });

  it('draws a streamed markdown answer as it grows and ends with a heading, a list 1-2-3 and a table', async () => {
    const reply = [
      '## Two days in Ghent',
      '',
      '1. Walk the Graslei',
      '1. See the Altarpiece',
      '1. Eat waffles',
      '',
      '| Day | Plan |',
      '|---|---|',
      '| Saturday | Old town |',
      '| Sunday | Museums |',
      '',
      'More at [the city guide](https://visit.gent.example/en).',
    ].join('\n');
    await svc.set('chat', { reply, pieces: 12, pieceDelayMs: 60 });
    await mount();
    await send('Plan a weekend in Ghent');
    // While it streams, the answer is already drawn richly, not as raw markdown.
    await vi.waitFor(() =>
      expect(container.querySelector('[data-role="streaming"] [role="heading"]')?.textContent).toBe(
        'Two days in Ghent',
      ),
    );
    expect(container.querySelector('[data-role="streaming"]')?.textContent).not.toContain('##');
    await vi.waitFor(() => expect(container.querySelector('[data-role="assistant"]')).not.toBeNull());
    const answer = container.querySelector('[data-role="assistant"]')!;
    expect(container.querySelector('[data-role="streaming"]')).toBeNull();
    const heading = answer.querySelector('[role="heading"]');
    expect([heading?.textContent, heading?.getAttribute('aria-level')]).toEqual(['Two days in Ghent', '2']);
    expect([...answer.querySelectorAll('.rich-ol')].map((item) => item.getAttribute('data-index'))).toEqual([
      '1',
      '2',
      '3',
    ]);
    expect([...answer.querySelectorAll('table th')].map((cell) => cell.textContent)).toEqual(['Day', 'Plan']);
    expect([...answer.querySelectorAll('table tbody tr')].map((row) => row.textContent)).toEqual([
      'SaturdayOld town',
      'SundayMuseums',
    ]);
    const link = answer.querySelector('a');
    expect([link?.getAttribute('href'), link?.getAttribute('target'), link?.getAttribute('rel')]).toEqual([
      'https://visit.gent.example/en',
      '_blank',
      'noopener noreferrer',
    ]);
  });

  it('Kloak: a placeholder in the answer is a pill, never its wire form', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('chat', { reply: 'I will write to [TOKEN_1] today.', pieces: 4, pieceDelayMs: 40 });
    await mount();
    await send('Please write to jane.doe@example.com about the lease');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    const pill = container.querySelector('[data-role="assistant"] .pii-pill');
    expect([pill?.textContent, pill?.getAttribute('title')]).toEqual(['[Kloak_1]', 'EMAIL']);
    expect(container.textContent).not.toContain('[TOKEN_1]');
  });

  it.each([
    ['stays in the unkept Kloak chat when the user says so', 'research.keep', 2, 'protected'],
    ['starts Direct Chat once the user confirms', 'research.switch', 0, 'open_research'],
  ])('a Direct Chat link in a Kloak answer asks first; it %s', async (_name, choice, left, mode) => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('chat', { reply: 'For an exact lookup, [open Direct Chat](orvane:direct).' });
    const screen = await mount();
    await send('Look up my tax number');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    await click(container.querySelector<HTMLElement>('[data-role="assistant"] button.rich-direct'));
    const dialog = container.querySelector('[role="alertdialog"]');
    expect(dialog?.querySelector('h2')?.textContent).toBe(translate('research.leave.title'));
    await click([...dialog!.querySelectorAll<HTMLElement>('button')].find((b) => b.textContent === translate(choice))!);
    await vi.waitFor(() => expect(messages()).toHaveLength(left));
    expect(screen.snapshot().mode).toBe(mode);
  });

  it('"/direct" in a Kloak chat with messages asks "Switch to Direct Chat?" and keeps the chat on "Keep Kloak Chat"', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('chat', { reply: 'Noted.' });
    const screen = await mount();
    await send('Remember the lease');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    await type('/direct');
    await act(async () => {
      field().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    });
    const dialog = () => container.querySelector('[role="alertdialog"]');
    expect(dialog()?.querySelector('h2')?.textContent).toBe(translate('research.leave.title'));
    await click(
      [...dialog()!.querySelectorAll<HTMLElement>('button')].find((b) => b.textContent === translate('research.keep'))!,
    );
    expect([screen.snapshot().mode, messages().length]).toEqual(['protected', 2]);
    await type('/direct');
    await act(async () => {
      field().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    });
    await click(
      [...dialog()!.querySelectorAll<HTMLElement>('button')].find(
        (b) => b.textContent === translate('research.switch'),
      )!,
    );
    await vi.waitFor(() => expect(screen.snapshot().mode).toBe('open_research'));
    expect(messages()).toEqual([]);
  });

  it('an effort chosen on the answer chip is stored and goes with the next message', async () => {
    await svc.set('health', {
      status: 200,
      body: { ok: true, answer_effort_version: 1, thorough_providers: ['orvane_default'] },
    });
    await svc.set('chat', { reply: 'Quick one.' });
    await mount();
    await vi.waitFor(() => expect(byLabel('Answer: Auto')).not.toBeNull());
    await click(byLabel('Answer: Auto'));
    const quick = [...container.querySelectorAll<HTMLButtonElement>('[role="dialog"] [role="radio"]')].find(
      (b) => b.textContent === translate('effort.quick'),
    )!;
    await vi.waitFor(() => expect(quick.disabled).toBe(false));
    await click(quick);
    expect([world.local.getItem(STORAGE_KEYS.answerEffort), world.local.getItem(STORAGE_KEYS.thinking)]).toEqual([
      'quick',
      '0',
    ]);
    await click(container.querySelector<HTMLElement>('[role="dialog"] .ghost'));
    await send('Be brief');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    expect(JSON.parse(String((await chatPosts())[0].body))).toMatchObject({ answer_effort: 'quick' });
  });

  // The service's "/health" also says it supports answer effort, which shows when it was read.
  it.each([
    ['the default window of 4,096 tokens sends it whole', { answer_effort_version: 1 }, false],
    ['a window of 2,048 from the service clips it', { answer_effort_version: 1, context_window: 2048 }, true],
    ['a window under 512 is ignored', { answer_effort_version: 1, context_window: 400 }, false],
  ])('a long Kloak turn: %s', async (_case, health, clipped) => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('health', { status: 200, body: { ok: true, ...health } });
    await svc.set('chat', { reply: 'Sorted.' });
    const screen = await mount();
    await vi.waitFor(() => expect(screen.conversation.composerFacts().effortReady).toBe(true));
    const long = `Sort these notes:\n${'The lanterns line the northern path. '.repeat(80)}`.trim();
    await send(long);
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    const sent = JSON.parse(String((await chatPosts())[0].body)).messages.at(-1).content as string;
    expect(sent.length < long.length).toBe(clipped);
    if (!clipped) expect(sent).toBe(long);
  });

  it('an answer the service had to clip brings the fresh-chat banner at once', async () => {
    await svc.set('chat', { reply: 'From what is left: the lease.', done: { context_clipped: true } });
    await mount();
    await send('What did we say about the lease?');
    await vi.waitFor(() =>
      expect(container.querySelector('.banner-title')?.textContent).toBe(translate('banner.freshTitle')),
    );
    await svc.set('chat', { reply: 'Again.' });
    await click(
      [...container.querySelectorAll<HTMLElement>('.banner button')].find(
        (b) => b.textContent === translate('notify.notNow'),
      )!,
    );
    expect(container.querySelector('.banner')).toBeNull();
  });
});
