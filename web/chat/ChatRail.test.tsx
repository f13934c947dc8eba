// @vitest-environment happy-dom
// The rail's projects and pictures through the screen, with the real project store and picture
// store sealed in memory (fake IndexedDB, the sealing fake vault).
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PlaceholderVault, defaultViewSettings } from '../kloak/index';
import { macTexts, translate } from '../i18n/index';
import { createLocalSeal } from '../store/local_seal';
import { MemoryStorage } from '../store/testing/memory_storage';
import { createSealingVault } from '../store/testing/sealing_vault';
import { ChatScreen } from './ChatScreen';
import { listChats, saveChat, type ChatStores } from './chat_store';
import { ChatScreenController } from './chat_screen_state';
import { PictureStore } from './picture_store';
import { ProjectStore } from './projects';
import { withPorts } from './ports';
import type { ConversationMode } from './record';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const DIRECT_ID = '11111111-1111-4111-8111-111111111111';
const KLOAK_ID = '22222222-2222-4222-8222-222222222222';
const THUMB = 'data:image/jpeg;base64,/9j/thumb';

function png(): string {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(bytes.buffer).setUint32(16, 2);
  new DataView(bytes.buffer).setUint32(20, 1);
  return `data:image/png;base64,${Buffer.from(bytes).toString('base64')}`;
}

type World = { stores: ChatStores; projects: ProjectStore; pictures: PictureStore };
let world: World;
let container: HTMLElement;
let root: Root | undefined;
let screen: ChatScreenController;

function newWorld(): World {
  const local = new MemoryStorage();
  const seal = createLocalSeal(createSealingVault());
  const browser = { local, session: new MemoryStorage(), seal };
  const projects = new ProjectStore({ stores: browser });
  return {
    stores: { ...browser, chats: new IDBFactory(), locks: null, prepareRecord: null, projects },
    projects,
    pictures: new PictureStore({ factory: new IDBFactory(), seal, makeThumbnail: async () => THUMB }),
  };
}

async function keep(
  id: string,
  title: string,
  mode: ConversationMode,
  answers = 0,
  extra: { kind?: 'chat' | 'deep_review'; unread?: boolean } = {},
) {
  const history: { role: 'user' | 'assistant'; content: string }[] = [{ role: 'user', content: title }];
  for (let i = 0; i < answers; i++)
    history.push(
      { role: 'assistant' as const, content: `Answer ${i}` },
      { role: 'user' as const, content: `More ${i}` },
    );
  const result = await saveChat(
    {
      id,
      title,
      createdAt: '2026-03-04T05:00:00Z',
      vault: new PlaceholderVault(id),
      settings: defaultViewSettings,
      state: { wireHistory: history, displayHistory: history },
      conversationMode: mode,
      ...extra,
    },
    world.stores,
  );
  expect(result).toEqual({ id });
}

async function mount(extra: Omit<Parameters<typeof ChatScreen>[0], 'controller'> = {}) {
  screen = new ChatScreenController({
    apiBase: 'https://service.test',
    fetch: async () => new Response('{}', { status: 503 }),
    stores: world.stores,
    storage: new MemoryStorage(),
    env: {
      now: () => Date.parse('2026-03-04T06:00:00Z'),
      after: (ms, run) => {
        const id = setTimeout(run, ms);
        return { cancel: () => clearTimeout(id) };
      },
      browserOnline: () => true,
      visible: () => false,
      onWake: () => () => {},
    },
    ports: withPorts(),
    buildId: 'test',
    openUrl: () => {},
    projects: world.projects,
    pictures: world.pictures,
  });
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(<ChatScreen controller={screen} now={() => new Date('2026-03-04T06:00:00Z')} {...extra} />),
  );
  // The start reads the stores; on a loaded machine that takes more than a second.
  await vi.waitFor(() => expect(container.querySelector('[data-ready="true"]')).not.toBeNull(), { timeout: 10_000 });
}

beforeEach(async () => {
  world = newWorld();
  await keep(DIRECT_ID, 'Garden plans', 'open_research');
  await keep(KLOAK_ID, 'Tax letter', 'protected');
});
afterEach(async () => {
  if (root) await act(async () => root!.unmount());
  root = undefined;
  container?.remove();
  await world.pictures.close();
});

const buttons = (scope: ParentNode = container) => [...scope.querySelectorAll<HTMLButtonElement>('button')];
const button = (text: string, scope: ParentNode = container) => {
  const found = buttons(scope).find((b) => b.textContent === text);
  expect(found, text).toBeDefined();
  return found!;
};
// The dialog shown; one fading out after it closed is not.
const shown = (selector: string) =>
  [...container.querySelectorAll<HTMLElement>(selector)].find((d) => !d.closest('.presence.leaving')) ?? null;
const dialog = () => shown('[role="dialog"]');
async function click(element: HTMLElement) {
  await act(async () => element.click());
}
async function fill(element: HTMLInputElement | HTMLTextAreaElement, text: string) {
  await act(async () => {
    const proto = element instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(element, text);
    element.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const rowOf = (title: string) =>
  [...container.querySelectorAll<HTMLElement>('.rail-item')].find(
    (li) => li.querySelector('.rail-item-title')?.textContent === title,
  )!;

describe('rail projects', () => {
  it('creates a project, moves a chat of its mode into it, renames it and deletes it', async () => {
    await mount();
    await click(button(translate('projects.new')));
    await fill(dialog()!.querySelector('input')!, '  Garden  ');
    await fill(dialog()!.querySelector('textarea')!, 'Keep it short.');
    expect(dialog()!.textContent).toContain('14 / 8,000');
    await click(button(translate('projects.create'), dialog()!));
    await vi.waitFor(() => expect(dialog()?.querySelector('h2')?.textContent).toBe('Garden'));
    const [project] = world.projects.all();
    expect(project).toMatchObject({ name: 'Garden', mode: 'open_research', instructions: 'Keep it short.' });
    expect(dialog()!.textContent).toContain(translate('projects.chats.empty'));
    await click(button(translate('common.close'), dialog()!));

    // A Kloak chat is not offered a Direct project.
    await click(rowOf('Tax letter').querySelector<HTMLElement>(`[aria-label="${translate('projects.move')}"]`)!);
    expect(buttons(dialog()!).map((b) => b.textContent)).not.toContain('Garden');
    await click(button(translate('common.cancel'), dialog()!));

    await click(rowOf('Garden plans').querySelector<HTMLElement>(`[aria-label="${translate('projects.move')}"]`)!);
    await click(button('Garden', dialog()!));
    await vi.waitFor(() => expect(world.projects.projectOf(DIRECT_ID)).toBe(project.id));
    await vi.waitFor(() =>
      expect(rowOf('Garden plans').querySelector('.rail-item-meta')?.textContent).toMatch(/^Direct · Garden · /),
    );
    expect(world.projects.projectOf(KLOAK_ID)).toBeNull();

    await click(button('Garden', container.querySelector('.project-list')!));
    await click(button(translate('projects.rename'), dialog()!));
    await fill(dialog()!.querySelector('input')!, 'Allotment');
    await click(button(translate('common.save'), dialog()!));
    await vi.waitFor(() => expect(dialog()?.querySelector('h2')?.textContent).toBe('Allotment'));
    expect(button('Garden plans', dialog()!)).toBeDefined();

    await click(button(translate('projects.delete'), dialog()!));
    expect(dialog()!.textContent).toContain(translate('projects.delete.body', { name: 'Allotment', count: 1 }));
    await click(button(translate('projects.delete'), dialog()!));
    await vi.waitFor(() => expect(world.projects.all()).toEqual([]));
    expect(world.projects.projectOf(DIRECT_ID)).toBeNull();
    expect((await listChats(world.stores)).map((c) => c.id).sort()).toEqual([DIRECT_ID, KLOAK_ID]);
  });

  it('"Delete project and its chats" deletes the chats too', async () => {
    const project = await world.projects.create({ name: 'Taxes', mode: 'protected' });
    expect(project).not.toBe('failed');
    await world.projects.move([KLOAK_ID], (project as { id: string }).id, { [KLOAK_ID]: 'protected' });
    await mount();
    await click(button('Taxes', container.querySelector('.project-list')!));
    await click(button(translate('projects.delete'), dialog()!));
    await click(button(translate('projects.delete.withChats', { count: 1 }), dialog()!));
    await vi.waitFor(() => expect(world.projects.all()).toEqual([]));
    expect((await listChats(world.stores)).map((c) => c.id)).toEqual([DIRECT_ID]);
  });

  it('a new chat from a project screen takes its mode and joins it when kept', async () => {
    const project = (await world.projects.create({ name: 'Trips', mode: 'open_research' })) as { id: string };
    await mount();
    await click(button('Trips', container.querySelector('.project-list')!));
    await click(button(translate('projects.newChat'), dialog()!));
    expect(screen.snapshot()).toMatchObject({ mode: 'open_research', projectId: project.id });
    expect(container.querySelector('.dock .chip')?.textContent).toContain('Trips');
  });
});

describe('rail pictures', () => {
  it('lists the kept pictures under Files with their thumbnails and deletes one from the viewer', async () => {
    const name = await world.pictures.keep(png(), DIRECT_ID);
    const orphan = await world.pictures.keep(png().replace('AAAAA', 'AAAAB'));
    await mount();
    await click(button(translate('chats.filter.files')));
    await vi.waitFor(() => expect(container.querySelectorAll('.picture-tile img')).toHaveLength(2));
    const tiles = [...container.querySelectorAll<HTMLElement>('.picture-tile')];
    expect(tiles.map((t) => t.getAttribute('aria-label')).sort()).toEqual(
      ['Garden plans', translate('files.picture')].sort(),
    );
    expect(container.querySelector<HTMLImageElement>('.picture-tile img')!.src).toBe(THUMB);
    expect(container.textContent).toContain(translate('files.pictures.note'));

    await click(tiles.find((t) => t.getAttribute('aria-label') === translate('files.picture'))!);
    expect(buttons(dialog()!).map((b) => b.textContent)).not.toContain(translate('files.showChat'));
    await click(button(translate('common.close'), dialog()!));

    await click(tiles.find((t) => t.getAttribute('aria-label') === 'Garden plans')!);
    await vi.waitFor(() => expect(dialog()!.querySelector<HTMLImageElement>('img.picture-full')?.src).toBe(png()));
    expect(button(translate('files.showChat'), dialog()!)).toBeDefined();
    await click(button(translate('files.delete'), dialog()!));
    expect(dialog()!.textContent).toContain(translate('files.deleteBody'));
    await click(button(translate('files.delete'), dialog()!.querySelector('[role="alertdialog"]')!));
    await vi.waitFor(async () => expect((await world.pictures.list()).map((p) => p.name)).toEqual([orphan]));
    expect(name).not.toBe(orphan);
    await vi.waitFor(() => expect(container.querySelectorAll('.picture-tile')).toHaveLength(1));
  });
});

describe('the fresh-chat banner', () => {
  it('shows after 32 answers; "Not now" hides it and "New chat" starts a new chat', async () => {
    const LONG_ID = '33333333-3333-4333-8333-333333333333';
    await keep(LONG_ID, 'Long talk', 'open_research', 32);
    await mount();
    await click(rowOf('Long talk').querySelector<HTMLElement>('.rail-link')!);
    await vi.waitFor(() => expect(container.querySelector('.banner')).not.toBeNull());
    expect(container.querySelector('.banner-title')?.textContent).toBe(translate('banner.freshTitle'));
    await click(button(translate('notify.notNow'), container.querySelector('.banner')!));
    expect(container.querySelector('.banner')).toBeNull();

    await click(rowOf('Garden plans').querySelector<HTMLElement>('.rail-link')!);
    await vi.waitFor(() => expect(screen.snapshot().openId).toBe(DIRECT_ID));
    await click(rowOf('Long talk').querySelector<HTMLElement>('.rail-link')!);
    await vi.waitFor(() => expect(container.querySelector('.banner')).not.toBeNull());
    await click(button(translate('banner.freshAction'), container.querySelector('.banner')!));
    await vi.waitFor(() => expect(screen.snapshot().messages).toEqual([]));
    expect(container.querySelector('.banner')).toBeNull();
    expect((await listChats(world.stores)).map((c) => c.id)).toContain(LONG_ID);
  });
});

describe('the menu\'s "Delete Chat…"', () => {
  const deleteFromMenu = () =>
    act(async () => {
      globalThis.dispatchEvent(new CustomEvent('orvane-mac', { detail: { type: 'menu', id: 'delete-chats' } }));
    });

  it('asks about the open chat; Cancel keeps it, Delete closes and erases it', async () => {
    await mount();
    await act(async () => screen.rail.openChat(KLOAK_ID));
    await vi.waitFor(() => expect(screen.snapshot().openId).toBe(KLOAK_ID));

    await deleteFromMenu();
    expect(dialog()!.querySelector('h2')!.textContent).toBe(translate('bookmark.deleteTitle'));
    expect(dialog()!.textContent).toContain(translate('bookmark.deleteOpenBody'));
    await click(button(translate('common.cancel'), dialog()!));
    expect(dialog()).toBeNull();
    // Closed, it fades out, inert, and then is gone.
    expect(container.querySelector('.presence.leaving[inert] [role="dialog"]')?.textContent).toContain(
      translate('bookmark.deleteTitle'),
    );
    await vi.waitFor(() => expect(container.querySelector('[role="dialog"]')).toBeNull());
    expect((await listChats(world.stores)).map((c) => c.id).sort()).toEqual([DIRECT_ID, KLOAK_ID]);

    await deleteFromMenu();
    await click(button(translate('bookmark.deleteConfirm'), dialog()!));
    await vi.waitFor(() => expect(rowOf('Tax letter')).toBeUndefined());
    expect((await listChats(world.stores)).map((c) => c.id)).toEqual([DIRECT_ID]);
    expect(screen.snapshot().openId).toBeUndefined();
    expect(rowOf('Garden plans')).toBeDefined();
  });

  it('does nothing when no chat is open', async () => {
    await mount();
    await deleteFromMenu();
    expect(dialog()).toBeNull();
    expect((await listChats(world.stores)).length).toBe(2);
  });
});

const BIKE_ID = '44444444-4444-4444-8444-444444444444';
const rowButton = (title: string) => rowOf(title).querySelector<HTMLButtonElement>('.rail-link')!;
const selectedTitles = () =>
  [...container.querySelectorAll('.rail-item.selected .rail-item-title')].map((t) => t.textContent).sort();
const shownTitles = () => [...container.querySelectorAll('.rail-list .rail-item-title')].map((t) => t.textContent);
const pointer = (element: HTMLElement, type: 'click' | 'contextmenu', init: MouseEventInit = {}) =>
  act(async () => {
    element.dispatchEvent(
      new MouseEvent(type, { bubbles: true, cancelable: true, button: type === 'click' ? 0 : 2, ...init }),
    );
  });
const keyOn = (element: Element, key: string, init: KeyboardEventInit = {}) =>
  act(async () => {
    element.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }));
  });
const menuLabels = () =>
  [...container.querySelectorAll('[role="menu"] [role="menuitem"], [role="menu"] [role="separator"]')].map((e) =>
    e.getAttribute('role') === 'separator' ? '—' : e.firstChild!.textContent,
  );
const anyDialog = () => shown('[role="dialog"], [role="alertdialog"]');

describe('rail selection', () => {
  beforeEach(async () => {
    await keep(BIKE_ID, 'Bike repair', 'open_research');
  });

  it('Control-click selects rows without opening them; Delete and the menu ask about them, not the open chat', async () => {
    await mount();
    await click(rowButton('Garden plans'));
    await vi.waitFor(() => expect(screen.snapshot().openId).toBe(DIRECT_ID));
    await pointer(rowButton('Tax letter'), 'click', { ctrlKey: true });
    await pointer(rowButton('Bike repair'), 'click', { metaKey: true });
    expect(selectedTitles()).toEqual(['Bike repair', 'Tax letter']);
    expect(screen.snapshot().openId).toBe(DIRECT_ID);

    const asksAboutTwo = translate('bookmark.deleteManyBody', { count: 2 });
    await keyOn(rowButton('Tax letter'), 'Delete');
    expect(dialog()!.textContent).toContain(asksAboutTwo);
    await click(button(translate('common.cancel'), dialog()!));
    expect(rowOf('Tax letter').classList.contains('pending')).toBe(false);
    await act(async () => {
      globalThis.dispatchEvent(new CustomEvent('orvane-mac', { detail: { type: 'menu', id: 'delete-chats' } }));
    });
    expect(dialog()!.textContent).toContain(asksAboutTwo);
    expect(rowOf('Tax letter').classList.contains('pending')).toBe(true);
    await click(button(translate('bookmark.deleteConfirm'), dialog()!));
    await vi.waitFor(async () => expect((await listChats(world.stores)).map((c) => c.id)).toEqual([DIRECT_ID]));
    expect(screen.snapshot().openId).toBe(DIRECT_ID);
    expect(selectedTitles()).toEqual([]);
  });

  it('Shift-click ranges from the anchor, Control-A takes every row shown, and Escape steps back one thing at a time', async () => {
    await mount();
    const [first, , third] = shownTitles() as string[];
    await click(rowButton(first));
    await pointer(rowButton(third), 'click', { shiftKey: true });
    expect(selectedTitles()).toEqual([...shownTitles()].sort());

    // The context menu of a selected row acts on the whole selection; chats of both modes go
    // into no one project, so it offers no move.
    await pointer(rowButton(third), 'contextmenu', { clientX: 40, clientY: 200 });
    expect(menuLabels()).toEqual([translate('bookmark.menu.deleteMany', { count: 3 })]);
    await keyOn(document.activeElement!, 'Escape');
    expect(container.querySelector('[role="menu"]')).toBeNull();
    expect(selectedTitles()).toHaveLength(3);
    await keyOn(rowButton(third), 'Escape');
    expect(selectedTitles()).toEqual([]);

    await keyOn(rowButton(first), 'a', { ctrlKey: true });
    expect(selectedTitles()).toHaveLength(3);
    await keyOn(rowButton(first), 'Escape');
    await fill(container.querySelector<HTMLInputElement>('.rail-search-input')!, 'Tax');
    expect(shownTitles()).toEqual(['Tax letter']);
    await keyOn(container.querySelector('.rail-search-input')!, 'Escape');
    expect(shownTitles()).toHaveLength(3);
  });

  it('one row’s context menu offers Open, Move to project… and Delete chat; the arrows move between rows', async () => {
    await mount();
    await pointer(rowButton('Tax letter'), 'contextmenu', { clientX: 40, clientY: 200 });
    expect(menuLabels()).toEqual([
      translate('bookmark.menu.open'),
      translate('projects.move'),
      translate('bookmark.menu.delete'),
    ]);
    expect(document.activeElement?.textContent).toBe(translate('bookmark.menu.open'));
    await keyOn(document.activeElement!, 'ArrowDown');
    expect(document.activeElement?.textContent).toBe(translate('projects.move'));
    await keyOn(document.activeElement!, 'ArrowUp');
    await click(document.activeElement as HTMLElement);
    await vi.waitFor(() => expect(screen.snapshot().openId).toBe(KLOAK_ID));

    const [top, next] = shownTitles() as string[];
    rowButton(top).focus();
    await keyOn(rowButton(top), 'ArrowDown');
    expect(document.activeElement).toBe(rowButton(next));
    await keyOn(rowButton(next), 'ArrowUp');
    expect(document.activeElement).toBe(rowButton(top));
  });
});

describe('the rail’s profile menu', () => {
  it('offers Settings, How privacy works, Contact support and Log off, each doing its own', async () => {
    const renderSettings = vi.fn(() => null);
    const profile = { howPrivacy: vi.fn(), contactSupport: vi.fn(), logOff: vi.fn() };
    await mount({ renderSettings, profile });
    const trigger = container.querySelector<HTMLElement>('.rail-foot .rail-profile')!;
    await click(trigger);
    expect(menuLabels()).toEqual([
      translate('settings.title'),
      translate('settings.howPrivacy'),
      translate('settings.contact'),
      '—',
      translate('web.logOff.confirm'),
    ]);
    await keyOn(document.activeElement!, 'Escape');
    expect(document.activeElement).toBe(trigger);
    for (const [label, spy] of [
      [translate('settings.howPrivacy'), profile.howPrivacy],
      [translate('settings.contact'), profile.contactSupport],
      [translate('web.logOff.confirm'), profile.logOff],
    ] as const) {
      await click(trigger);
      await click(button(label, container.querySelector('[role="menu"]')!));
      expect(spy).toHaveBeenCalledTimes(1);
    }
    await click(trigger);
    await click(button(translate('settings.title'), container.querySelector('[role="menu"]')!));
    expect(renderSettings).toHaveBeenLastCalledWith(undefined, expect.any(Function));
  });
});

describe('the conversation menu of a kept chat', () => {
  const header = () => container.querySelector<HTMLElement>('.header')!;
  const openMenu = () => click(header().querySelector<HTMLElement>(`[aria-label="${translate('chat.menu.a11y')}"]`)!);
  const metaOf = async (id: string) => (await listChats(world.stores)).find((c) => c.id === id);

  it('says where the exported chat went, and says so when the folder cannot be shown', async () => {
    const exportChat = vi.fn(async () => 'orvane-chat 2.pdf');
    const openDownloads = vi.fn(async () => false);
    await mount({ files: { ...withPorts().files, exportChat, openDownloads } });
    await click(rowButton('Garden plans'));
    await vi.waitFor(() => expect(screen.snapshot().openId).toBe(DIRECT_ID));
    await openMenu();
    await click(
      [...container.querySelectorAll<HTMLElement>('[role="menuitem"]')].find(
        (item) => item.firstChild?.textContent === translate('chat.menu.exportPdf'),
      )!,
    );
    const saved = await vi.waitFor(() => container.querySelector<HTMLElement>('.dock .saved-download')!);
    expect(saved.getAttribute('role')).toBe('status');
    expect(saved.textContent).toContain(macTexts().savedToDownloads('orvane-chat 2.pdf'));
    await click(button(translate('export.openFolder'), saved));
    expect(openDownloads).toHaveBeenCalledTimes(1);
    await vi.waitFor(() =>
      expect(container.querySelector('.dock [role="alert"]')?.textContent).toBe(translate('export.openFolderFailed')),
    );
    expect(container.querySelector('.saved-download')).toBeNull();
  });

  it('renames in the title bar, marks a favourite, exports the chat and clears it for good', async () => {
    const exportChat = vi.fn(async () => 'orvane-chat.pdf');
    await mount({ files: { ...withPorts().files, exportChat } });
    await click(rowButton('Garden plans'));
    await vi.waitFor(() => expect(screen.snapshot().openId).toBe(DIRECT_ID));
    await openMenu();
    expect(menuLabels()).toEqual([
      translate('chat.menu.rename'),
      translate('bookmark.favorite'),
      translate('chat.menu.exportPdf'),
      '—',
      translate('chat.clear.menu'),
    ]);

    await click(button(translate('chat.menu.rename'), container.querySelector('[role="menu"]')!));
    const field = header().querySelector<HTMLInputElement>('.header-title-input')!;
    expect(field.value).toBe('Garden plans');
    // All of it selected, so typing replaces it.
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 'Garden plans'.length]);
    expect(field.maxLength).toBe(72);
    await fill(field, '  Allotment   plans ');
    await keyOn(field, 'Enter');
    expect(header().querySelector('.header-title-text')?.textContent).toBe('Allotment plans');
    await vi.waitFor(async () => expect((await metaOf(DIRECT_ID))?.title).toBe('Allotment plans'));
    await vi.waitFor(() => expect(rowOf('Allotment plans')).toBeDefined());

    await openMenu();
    await click(button(translate('bookmark.favorite'), container.querySelector('[role="menu"]')!));
    await vi.waitFor(async () => expect((await metaOf(DIRECT_ID))?.favorite).toBe(true));
    expect(header().querySelector('.header-bookmark')?.getAttribute('aria-pressed')).toBe('true');

    await openMenu();
    await click(
      [...container.querySelectorAll<HTMLElement>('[role="menuitem"]')].find(
        (item) => item.firstChild?.textContent === translate('chat.menu.exportPdf'),
      )!,
    );
    expect(exportChat).toHaveBeenCalledWith([{ role: 'user', content: 'Garden plans' }]);

    await openMenu();
    await click(button(translate('chat.clear.menu'), container.querySelector('[role="menu"]')!));
    expect(anyDialog()!.querySelector('h2')?.textContent).toBe(translate('chat.clear.keptTitle'));
    expect(anyDialog()!.textContent).toContain(translate('chat.clear.note'));
    await keyOn(document.activeElement!, 'Escape');
    // It fades out first.
    await vi.waitFor(() => expect(anyDialog()).toBeNull());
    expect(await metaOf(DIRECT_ID)).toBeDefined();
    await openMenu();
    await click(button(translate('chat.clear.menu'), container.querySelector('[role="menu"]')!));
    await click(button(translate('chat.clear.deleteForever'), anyDialog()!));
    await vi.waitFor(async () => expect(await metaOf(DIRECT_ID)).toBeUndefined());
    expect(screen.snapshot()).toMatchObject({ messages: [], openId: undefined, kept: false });
  });

  it('an empty title changes nothing', async () => {
    await mount();
    await click(rowButton('Tax letter'));
    await vi.waitFor(() => expect(screen.snapshot().openId).toBe(KLOAK_ID));
    await openMenu();
    await click(button(translate('chat.menu.rename'), container.querySelector('[role="menu"]')!));
    const field = header().querySelector<HTMLInputElement>('.header-title-input')!;
    await fill(field, '   ');
    await act(async () => field.blur());
    expect(header().querySelector('.header-title-text')?.textContent).toBe('Tax letter');
    expect((await metaOf(KLOAK_ID))?.title).toBe('Tax letter');
  });
});

describe('a review result', () => {
  it('is marked read when it is opened', async () => {
    const REVIEW_ID = '55555555-5555-4555-8555-555555555555';
    await keep(REVIEW_ID, 'Deep Review of the lease', 'protected', 1, { kind: 'deep_review', unread: true });
    await mount();
    expect(rowOf('Deep Review of the lease').classList.contains('unread')).toBe(true);
    await click(rowButton('Deep Review of the lease'));
    await vi.waitFor(async () =>
      expect((await listChats(world.stores)).find((c) => c.id === REVIEW_ID)?.unread).toBeUndefined(),
    );
    await vi.waitFor(() => expect(rowOf('Deep Review of the lease').classList.contains('unread')).toBe(false));
    expect(container.querySelector('.header-title-text')?.textContent).toBe('Deep Review of the lease');
    // Saved again (here under a new title), it stays a review result.
    expect(await screen.conversation.renameChat('Lease review')).toBe(true);
    await vi.waitFor(async () =>
      expect((await listChats(world.stores)).find((c) => c.id === REVIEW_ID)).toMatchObject({
        title: 'Lease review',
        kind: 'deep_review',
      }),
    );
  });
});

describe('Save in the Files picture viewer', () => {
  it.each([
    ['the stored name', 'orvane 2.png', 'Saved to Downloads as orvane 2.png.'],
    ['a refused save', null, translate('files.openFailed')],
  ] as const)('tells %s', async (_case, stored, said) => {
    const name = await world.pictures.keep(png(), DIRECT_ID);
    const save = vi.fn(async () => stored);
    await mount({ pictures: { load: async () => undefined, save, report: () => undefined } });
    await click(button(translate('chats.filter.files')));
    await vi.waitFor(() => expect(container.querySelectorAll('.picture-tile')).toHaveLength(1));
    await click(container.querySelector<HTMLElement>('.picture-tile')!);
    await vi.waitFor(() => expect(dialog()!.querySelector('img.picture-full')).not.toBeNull());
    await click(button(translate('common.save'), dialog()!));
    expect(save).toHaveBeenCalledWith(png(), name.endsWith('.jpg') ? 'orvane.jpg' : 'orvane.png');
    await vi.waitFor(() => expect(dialog()!.querySelector('.notice, .error-line')?.textContent).toBe(said));
  });
});
