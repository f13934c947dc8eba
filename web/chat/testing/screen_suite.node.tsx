// The main chat screen against the stand-in service over loopback TLS, with its chats kept in
// an in-memory IndexedDB: one service per test file, a fresh world per test. The bindings below
// are live, so a test reads the current service, world and container.
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterAll, afterEach, beforeAll, beforeEach, expect, vi } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../../tools/stand-in-service/client.mjs';
import { translate } from '../../i18n/index';
import { createLocalSeal } from '../../store/local_seal';
import { MemoryStorage } from '../../store/testing/memory_storage';
import { createSealingVault } from '../../store/testing/sealing_vault';
import { ChatScreen } from '../ChatScreen';
import type { ChatStores } from '../chat_store';
import { ChatScreenController, type ChatScreenDeps } from '../chat_screen_state';
import { withPorts } from '../ports';
import type { ScreenEnv } from '../screen_env';
import { standInFetch } from './stand_in_fetch.node';
import { scaled } from '../../lib/testing/time';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  requests(): Promise<{ method: string; path: string; body: unknown }[]>;
  stop(): Promise<unknown>;
};

const NOW = Date.parse('2026-03-04T05:06:07Z');

type World = {
  stores: ChatStores;
  local: MemoryStorage;
  online: boolean;
  opened: string[];
};

export let svc: StandIn;
export let world: World;
export let container: HTMLElement;
let root: Root | undefined;

/** Starts the service for the file, and gives each test a fresh world and an unmounted screen. */
export function screenSuite(): void {
  beforeAll(async () => {
    svc = await startStandIn({ lifetime: scaled(300_000) / 1000, startTimeoutMs: scaled(10_000) });
  }, scaled(30_000));
  afterAll(async () => {
    await svc?.stop();
  });
  beforeEach(async () => {
    await svc.reset();
    await svc.set('health', { status: 200, body: { ok: true } });
    world = newWorld();
  });
  afterEach(unmount);
}

function newWorld(): World {
  const local = new MemoryStorage();
  return {
    local,
    online: true,
    opened: [],
    stores: {
      local,
      session: new MemoryStorage(),
      seal: createLocalSeal(createSealingVault()),
      chats: new IDBFactory(),
      locks: null,
      prepareRecord: null,
      projects: null,
    },
  };
}

export function env(): ScreenEnv {
  return {
    now: () => NOW,
    after(ms, run) {
      const id = setTimeout(run, ms);
      return { cancel: () => clearTimeout(id) };
    },
    browserOnline: () => world.online,
    visible: () => true,
    onWake: () => () => {},
  };
}

function controller(
  sessionEnd?: ChatScreenDeps['sessionEnd'],
  onReceipt?: ChatScreenDeps['onReceipt'],
  ports = withPorts(),
  extra: Partial<ChatScreenDeps> = {},
): ChatScreenController {
  return new ChatScreenController({
    ...extra,
    sessionEnd,
    onReceipt,
    apiBase: svc.baseUrl,
    fetch: standInFetch(svc.caPath),
    stores: world.stores,
    storage: world.local,
    env: env(),
    ports,
    buildId: 'mac-1.0.8-099f4791',
    openUrl: (url) => void world.opened.push(url),
  });
}

/** Draws the screen of the controller, without waiting for it to be ready. */
export async function render(screen: ChatScreenController): Promise<void> {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(<ChatScreen controller={screen} />));
}

export async function mount(
  sessionEnd?: ChatScreenDeps['sessionEnd'],
  onReceipt?: ChatScreenDeps['onReceipt'],
  ports?: ChatScreenDeps['ports'],
  extra?: Partial<ChatScreenDeps>,
): Promise<ChatScreenController> {
  const screen = controller(sessionEnd, onReceipt, ports, extra);
  await render(screen);
  // The start reads the stores; on a loaded machine that takes more than a second.
  await vi.waitFor(() => expect(container.querySelector('[data-ready="true"]')).not.toBeNull(), { timeout: 10_000 });
  return screen;
}

export async function unmount() {
  if (!root) return;
  await act(async () => root!.unmount());
  root = undefined;
  container.remove();
}

export const byLabel = (label: string) => container.querySelector<HTMLElement>(`[aria-label="${label}"]`);
export const field = () => container.querySelector<HTMLTextAreaElement>('textarea.composer-field')!;
export const messages = () =>
  [...container.querySelectorAll('[data-role="user"], [data-role="assistant"]')].map((m) => [
    m.getAttribute('data-role'),
    m.querySelector('.thread-bubble')?.textContent,
  ]);
export const revealToggle = () =>
  [...container.querySelectorAll<HTMLElement>('.header-actions button')].find(
    (b) => b.textContent === translate('privacy.reveal.hidden'),
  )!;
export const chatPosts = async () => (await svc.requests()).filter((r) => r.path === '/v1/chat');

export async function type(text: string) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!;
    setter.call(field(), text);
    field().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

export async function click(element: HTMLElement | null) {
  expect(element).not.toBeNull();
  await act(async () => element!.click());
}

export async function send(text: string) {
  await type(text);
  await click(byLabel(translate('chrome.send')));
}
