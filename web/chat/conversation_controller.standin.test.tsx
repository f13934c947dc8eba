// @vitest-environment happy-dom
// The open conversation of the main chat screen, against the stand-in service.
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { SETTINGS_SYNCED_EVENT } from '../store/setting_changes';
import { deleteChat, listChats } from './chat_store';
import { ChatScreenController } from './chat_screen_state';
import { withPorts } from './ports';
import type { RefusedSend } from './contributions';
import { standInFetch } from './testing/stand_in_fetch.node';
import {
  byLabel,
  chatPosts,
  click,
  container,
  field,
  env,
  messages,
  mount,
  render,
  screenSuite,
  send,
  svc,
  world,
} from './testing/screen_suite.node';
import { scaled } from '../lib/testing/time';

screenSuite();

// Real TLS and IndexedDB on a shared machine: a turn can take seconds, which is no fault.
describe('ConversationController', { timeout: scaled(20_000) }, () => {
  it('a kept chat removed on another device closes with a notice; one that still loads stays open', async () => {
    await svc.set('chat', { reply: 'Ghent has great waffles.' });
    const screen = await mount();
    await send('Plan a weekend in Ghent');
    // Kept as soon as the chat is saved, which can come before the answer is drawn.
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    await vi.waitFor(() => expect(screen.snapshot().kept).toBe(true));
    const id = screen.snapshot().openId!;

    // Changed elsewhere but still readable, or another chat changed: the open chat stays.
    await act(async () => screen.conversation.closeIfDeletedElsewhere([id]));
    await act(async () => screen.conversation.closeIfDeletedElsewhere(['another-chat']));
    expect(screen.snapshot()).toMatchObject({ openId: id, notice: undefined });
    expect(messages()).toHaveLength(2);

    await deleteChat(id, { quiet: true }, world.stores);
    await act(async () => screen.conversation.closeIfDeletedElsewhere([id]));
    expect(screen.snapshot()).toMatchObject({ openId: undefined, kept: false, messages: [] });
    expect(container.querySelector('.notice[role="status"]')?.textContent).toBe(translate('sync.deletedElsewhere'));
    await act(async () => screen.rail.refreshList());
    expect(screen.snapshot().chats).toEqual([]);
  });

  it('a kept chat opens after every contribution’s step before opening; a failing step does not keep it shut', async () => {
    await svc.set('chat', { reply: 'Ghent has great waffles.' });
    const opened: string[] = [];
    const screen = await mount(undefined, undefined, undefined, {
      contributions: [
        {
          name: 'failing',
          beforeOpen: async () => {
            throw new Error('locked for good');
          },
        },
        { name: 'seen', beforeOpen: (chatId) => void opened.push(chatId) },
      ],
    });
    await send('Plan a weekend in Ghent');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    await vi.waitFor(() => expect(screen.snapshot().busy).toBe(false));
    const id = screen.snapshot().openId!;
    await act(async () => screen.conversation.reset('open_research'));
    expect(messages()).toHaveLength(0);

    await act(async () => screen.conversation.openKept(id));
    expect(opened).toEqual([id]);
    expect(screen.snapshot()).toMatchObject({ openId: id, kept: true });
    expect(messages()).toHaveLength(2);
  });

  it('an unkept Kloak chat keeps the title it was given; Clear destroys it and stores nothing', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('chat', { reply: 'Noted.' });
    const screen = await mount();
    await send('Remember the lease');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    expect(await screen.conversation.renameChat('  Lease   notes  ')).toBe(true);
    expect(container.querySelector('.header-title-text')?.textContent).toBe('Lease notes');
    expect(await listChats(world.stores)).toEqual([]);

    const clearing = screen.conversation.clearConversation();
    await vi.waitFor(() =>
      expect(container.querySelector('[role="alertdialog"] h2')?.textContent).toBe(translate('chat.clear.title')),
    );
    await click(
      [...container.querySelectorAll<HTMLElement>('[role="alertdialog"] button')].find(
        (b) => b.textContent === translate('chat.clear.clearForever'),
      )!,
    );
    expect(await clearing).toBe(true);
    expect(screen.snapshot()).toMatchObject({ messages: [], mode: 'protected', title: undefined });
    expect(await listChats(world.stores)).toEqual([]);

    await send('The lease again');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    await screen.conversation.renameChat('Lease, second go');
    const keeping = screen.conversation.keepOrFavourite();
    await click(
      await vi.waitFor(() => {
        const keep = [...container.querySelectorAll<HTMLElement>('[role="dialog"] button')].find(
          (b) => b.textContent === translate('chats.keep.confirm'),
        );
        expect(keep).toBeDefined();
        return keep!;
      }),
    );
    expect(await keeping).toBe(true);
    await vi.waitFor(async () =>
      expect((await listChats(world.stores)).map((c) => c.title)).toEqual(['Lease, second go']),
    );
  });

  it('a first run starts in Direct Chat whatever the start mode; each new conversation is reported with the one it replaced', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('chat', { reply: 'Noted.' });
    const started: unknown[] = [];
    const screen = new ChatScreenController({
      apiBase: svc.baseUrl,
      fetch: standInFetch(svc.caPath),
      stores: world.stores,
      storage: world.local,
      env: env(),
      ports: withPorts(),
      buildId: 'test',
      openUrl: () => undefined,
      firstRun: true,
      onNewConversation: (mode, left) => started.push([mode, left.mode, left.messages.map((m) => m.role)]),
    });
    await render(screen);
    await vi.waitFor(() => expect(screen.snapshot().ready).toBe(true));
    expect(screen.snapshot().mode).toBe('open_research');
    await send('Plan the walk');
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    await act(async () => screen.conversation.newChat('protected'));
    await act(async () => screen.conversation.newChat('open_research'));
    expect(started).toEqual([
      ['protected', 'open_research', ['user', 'assistant']],
      ['open_research', 'protected', []],
    ]);
  });

  it('preferences a linked device changed are read again on the settings event', async () => {
    const screen = await mount();
    expect(screen.snapshot()).toMatchObject({ kloakWebSearch: false, answer: { effort: 'auto' } });
    world.local.setItem(STORAGE_KEYS.kloakWebSearch, '1');
    world.local.setItem(STORAGE_KEYS.answerEffort, 'quick');
    await act(async () => {
      globalThis.dispatchEvent(new CustomEvent(SETTINGS_SYNCED_EVENT, { detail: { keys: ['kloakWebSearch.v1'] } }));
    });
    expect(screen.snapshot()).toMatchObject({ kloakWebSearch: true, answer: { effort: 'quick' } });
  });

  it('an exact lookup in Kloak Chat sends nothing and asks; "Start Direct Chat" opens Direct Chat with the draft', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    const screen = await mount();
    const ask = 'Please do a reverse lookup of this number';
    const dialogTitle = () => container.querySelector('[role="alertdialog"] h2')?.textContent;
    const dialogButton = (key: string) =>
      [...container.querySelectorAll<HTMLElement>('[role="alertdialog"] button')].find(
        (b) => b.textContent === translate(key),
      )!;
    await send(ask);
    await vi.waitFor(() => expect(dialogTitle()).toBe(translate('research.exact.title')));
    expect(container.querySelector('[role="alertdialog"]')?.textContent).toContain(translate('research.exact.body'));
    expect(field().value).toBe(ask);
    await click(dialogButton('research.exact.keep'));
    expect(screen.snapshot()).toMatchObject({ mode: 'protected', dialog: undefined, messages: [] });

    await click(byLabel(translate('chrome.send')));
    await vi.waitFor(() => expect(dialogTitle()).toBe(translate('research.exact.title')));
    await click(dialogButton('research.exact.start'));
    await vi.waitFor(() => expect(screen.snapshot().mode).toBe('open_research'));
    expect(field().value).toBe(ask);
    expect(await chatPosts()).toEqual([]);
  });

  it('a refused send is answered by the table’s line, and heard by the contributions; a resend for its file empties the composer', async () => {
    const heard: RefusedSend[] = [];
    const screen = await mount(undefined, undefined, undefined, {
      contributions: [
        {
          name: 'file-dialog',
          beforeSend: (draft) =>
            draft.options.confirmedReview ? { kind: 'go' } : { kind: 'refuse', reason: 'deep-review' },
          onRefused: (refused) => void heard.push(refused),
        },
      ],
    });
    const file = { name: 'lease.txt', text: 'The lease runs for a year.' };
    const resent = vi.fn();
    const result = await act(async () => screen.conversation.sendMessage('Read it in full', [file], {}, resent));
    expect(result).toEqual({ status: 'refused', reason: 'deep-review' });
    expect(heard).toMatchObject([
      { reason: 'deep-review', text: 'Read it in full', attachments: [file], mode: 'open_research' },
    ]);
    expect(screen.snapshot().errorLine).toBeUndefined();

    // The file's dialog sends the ask again as a confirmed review: it enters the thread, no call.
    expect(await act(async () => heard[0].resend())).toBe(true);
    expect(resent).toHaveBeenCalledTimes(1);
    expect(messages()).toHaveLength(1);
    expect(await chatPosts()).toEqual([]);
  });

  it('a refusal the table answers by a line shows it above the composer', async () => {
    const heard: string[] = [];
    const screen = await mount(undefined, undefined, undefined, {
      contributions: [{ name: 'read-only', refuses: () => 'read-only', onRefused: (r) => void heard.push(r.reason) }],
    });
    await send('Any news?');
    await vi.waitFor(() => expect(screen.snapshot().errorLine).toBe(translate('send.readOnly')));
    expect(heard).toEqual(['read-only']);
    expect(field().value).toBe('Any news?');
  });

  it('the start drops the "off" parameter of the address and the retired votes record, and nothing else', async () => {
    const before = location.pathname;
    history.replaceState(null, '', `${before}?off=1&lang=de#end`);
    world.local.setItem('orvane.votes.v1', '{"a":1}');
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await mount();
    expect(location.search).toBe('?lang=de');
    expect(location.hash).toBe('#end');
    expect(world.local.getItem('orvane.votes.v1')).toBeNull();
    expect(world.local.getItem(STORAGE_KEYS.defaultResearch)).toBe('0');
    history.replaceState(null, '', before);
  });

  it('nothing shows as thinking while the review dialog waits for the user; it comes back when the send goes on', async () => {
    world.local.setItem(STORAGE_KEYS.defaultResearch, '0');
    await svc.set('chat', { reply: 'Sent.' });
    let choose: (() => void) | undefined;
    const review = {
      choose: () =>
        new Promise<{ acceptProposals: 'all'; ignoreOriginals: string[] }>((resolve) => {
          choose = () => resolve({ acceptProposals: 'all', ignoreOriginals: [] });
        }),
    };
    const screen = await mount(undefined, undefined, withPorts({ review }));
    await send('Mail ana.silva@example.com about the lease, card 4111 1111 1111 1111');
    await vi.waitFor(() => expect(choose).toBeDefined());
    expect(screen.snapshot()).toMatchObject({ busy: true, progress: undefined });
    await act(async () => choose!());
    await vi.waitFor(() => expect(messages()).toHaveLength(2));
    expect(screen.snapshot().busy).toBe(false);
  });
});
