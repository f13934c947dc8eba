// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GuidanceFacts } from '../chat/ChatScreen';
import type { ChatScreenController } from '../chat/chat_screen_state';
import type { ScreenView } from '../chat/screen_view';
import { applyLanguageSetting, translate } from '../i18n/index';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { STORAGE_KEYS } from '../store/storage_keys';
import { MemoryStorage } from '../store/testing/memory_storage';
import { FirstRun, KloakNudgeHost } from './ChatGuidance';
import { nudgeState } from './nudge';

let view: Mounted | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

// A screen that is ready (or not) in a mode, and that records the chats it is asked to start.
function fakeScreen(start: Partial<ScreenView>) {
  let snapshot = { ready: false, mode: 'open_research', ...start } as ScreenView;
  const listeners = new Set<() => void>();
  const newChat = vi.fn(async () => undefined);
  const controller = {
    subscribe: (l: () => void) => (listeners.add(l), () => listeners.delete(l)),
    snapshot: () => snapshot,
    conversation: { newChat },
  } as unknown as ChatScreenController;
  const change = (patch: Partial<ScreenView>) =>
    act(() => {
      snapshot = { ...snapshot, ...patch };
      for (const l of listeners) l();
    });
  return { controller, newChat, change };
}

const FIRST_RUN_KEYS = [
  STORAGE_KEYS.tutorial,
  STORAGE_KEYS.coachTour,
  STORAGE_KEYS.coachModePill,
  STORAGE_KEYS.coachResearchModel,
];

describe('the first run', () => {
  it.each([
    ['a Kloak start mode starts a Kloak Chat', '0', [['protected']]],
    ['a Direct start mode stays', '1', []],
    ['no start mode stays in Direct Chat', null, []],
  ])('%s once the gates clear and the screen is ready', async (_case, startMode, started) => {
    const storage = new MemoryStorage();
    if (startMode !== null) storage.setItem(STORAGE_KEYS.defaultResearch, startMode);
    const screen = fakeScreen({});
    const nudge = nudgeState(storage);
    const draw = (gatesCleared: boolean) => (
      <FirstRun controller={screen.controller} storage={storage} nudge={nudge} gatesCleared={gatesCleared} />
    );
    view = await mountDom(draw(false));
    await screen.change({ ready: true });
    expect(FIRST_RUN_KEYS.map((k) => storage.getItem(k))).toEqual([null, null, null, null]);
    await view.render(draw(true));
    expect(FIRST_RUN_KEYS.map((k) => storage.getItem(k))).toEqual(['7', 'done', '1', '1']);
    expect(screen.newChat.mock.calls).toEqual(started);
    // Done is done: a later clearing of the gates starts nothing more.
    await view.render(draw(false));
    await view.render(draw(true));
    expect(screen.newChat.mock.calls).toEqual(started);
  });

  it('a screen ready in Kloak Chat counts as Kloak Chat used', async () => {
    const storage = new MemoryStorage();
    storage.setItem(STORAGE_KEYS.tutorial, '7');
    const screen = fakeScreen({ ready: true, mode: 'protected' });
    const nudge = nudgeState(storage);
    view = await mountDom(<FirstRun controller={screen.controller} storage={storage} nudge={nudge} gatesCleared />);
    expect(nudge.read().usedProtected).toBe(true);
    expect(screen.newChat).not.toHaveBeenCalled();
  });
});

describe('the Kloak nudge', () => {
  const idle: GuidanceFacts = {
    ready: true,
    mode: 'open_research',
    threadEmpty: true,
    draftEmpty: true,
    sending: false,
    overlayOpen: false,
    startKloakChat: () => undefined,
  };
  function due() {
    const storage = new MemoryStorage();
    storage.setItem(STORAGE_KEYS.protectedNudge, JSON.stringify({ completedOpenChats: 3 }));
    return nudgeState(storage);
  }
  const host = (nudge: ReturnType<typeof nudgeState>, facts: GuidanceFacts, appOverlayOpen = false) => (
    <KloakNudgeHost facts={facts} nudge={nudge} gatesCleared onboardingDone appOverlayOpen={appOverlayOpen} />
  );
  const card = () => view!.container.querySelector('.coach-card');

  it.each([
    ['an idle empty Direct Chat', {}, false, true],
    ['a sheet of the screen open', { overlayOpen: true }, false, false],
    ['an overlay of the app open', {}, true, false],
    ['a draft typed', { draftEmpty: false }, false, false],
    ['Kloak Chat', { mode: 'protected' as const }, false, false],
  ])('over %s: shown %s', async (_case, change, appOverlay, shown) => {
    view = await mountDom(host(due(), { ...idle, ...change }, appOverlay));
    expect(card() !== null).toBe(shown);
  });

  it.each([
    ['Not now', 'notify.notNow', 0],
    ['Switch to Kloak Chat', 'nudge.protected.cta', 1],
  ])('%s marks it shown for good', async (_case, key, switched) => {
    const nudge = due();
    const startKloakChat = vi.fn();
    view = await mountDom(host(nudge, { ...idle, startKloakChat }));
    await view.click(view.button(translate(key)));
    expect(card()).toBeNull();
    expect([nudge.read().shown, nudge.due(), startKloakChat.mock.calls.length]).toEqual([true, false, switched]);
    await view.render(host(nudge, { ...idle, startKloakChat }));
    expect(card()).toBeNull();
  });
});
