// The sync controller end to end against the stand-in service and the scripted phone: linking by
// the pairing text, catch-up, restart, a replaced vault key, removal, merged pushes and the
// offline queue.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../tools/stand-in-service/client.mjs';
// @ts-expect-error the scripted phone is plain JavaScript
import { createPhone } from '../../tests/sync-peer/phone.mjs';
import { STORAGE_KEYS } from '../store/storage_keys';
import type { SyncController } from './sync_controller';
import { chat } from './testing/chat_fixtures';
import { controllerOver, controllerWorld, until, type ControllerWorld } from './testing/controller_fixture.node';
import { quietPeriod, scaled } from '../lib/testing/time';

type Change = Record<string, unknown> & { t: string };
type Phone = {
  id: string;
  link(pairing: string, options?: { chats?: number }): Promise<{ id: string }>;
  send(to: string, change: Change): Promise<number>;
  pull(): Promise<{ change: Change }[]>;
};
type Svc = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  fault(f: unknown): Promise<unknown>;
  stop(): Promise<unknown>;
};

let svc: Svc;
const controllers: SyncController[] = [];
beforeAll(async () => {
  svc = await startStandIn({ lifetime: scaled(600_000) / 1000, startTimeoutMs: scaled(10_000) });
}, scaled(30_000));
afterAll(async () => {
  await svc?.stop();
});
beforeEach(async () => {
  for (const c of controllers.splice(0)) c.stopLongPoll();
  await svc.reset();
});

function open(world: ControllerWorld): SyncController {
  const c = controllerOver(svc, world);
  controllers.push(c);
  return c;
}

async function linkedWorld(chats: Change[] = []) {
  const world = controllerWorld();
  const controller = open(world);
  expect((await controller.loadSyncConfig()).phase).toBe('unlinked');
  const offer = await controller.offerLink();
  if (typeof offer === 'string') throw new Error(offer);
  expect(offer.qrText.split(':')).toHaveLength(7);
  const phone: Phone = await createPhone({ baseUrl: svc.baseUrl, caPath: svc.caPath });
  const mac = await phone.link(offer.qrText, { chats: chats.length });
  for (const change of chats) await phone.send(mac.id, change);
  expect(await controller.checkLinkState(offer.deviceId)).toBe('linked');
  await until(() => controller.status().phase === 'on');
  // The device list arrives with the refresh that ends the link.
  await until(() => controller.status().devices.length > 0);
  return { world, controller, phone, macId: mac.id };
}

describe('linking and catch-up', () => {
  it('links, catches up and keeps the synced copy encrypted', async () => {
    const direct = chat({ title: 'Tea with Ana', messages: [['user', 'the secret word is marmalade']] });
    const { world, controller } = await linkedWorld([{ t: 'chat', rec: direct, masked: false }]);
    await until(() => controller.status().catchUp?.done === true || controller.status().catchUp === null);
    expect(world.chats.overlay?.has(direct.meta.id)).toBe(true);
    const keys = await world.store.keys();
    expect(keys).toEqual(expect.arrayContaining(['device', 'state', `chat:${direct.meta.id}`]));
    for (const key of keys.filter((k) => k !== 'device')) {
      const value = await world.store.get(key);
      expect(String(value).startsWith('qxh1.')).toBe(true);
      expect(String(value)).not.toContain('marmalade');
    }
    expect(JSON.stringify(await world.store.get('device'))).not.toContain('marmalade');
  });

  it('unlocks after a restart without relinking', async () => {
    const { world } = await linkedWorld();
    const again = open(world);
    expect((await again.loadSyncConfig()).phase).toBe('locked');
    expect(await again.unlockSync()).toBe('ok');
    expect(again.status().phase).toBe('on');
  });

  it('reads a replaced vault key as a lost keychain, keeps the queue and offers to link again', async () => {
    const { world, controller } = await linkedWorld();
    // The page that linked is gone, as after a restart: its poll saves nothing more.
    controller.stopLongPoll();
    world.storage.setItem(STORAGE_KEYS.syncQueued, JSON.stringify({ x: 0 }));
    world.vault.rekey();
    const again = open(world);
    await again.loadSyncConfig();
    expect(await again.unlockSync()).toBe('keychain_lost');
    expect(again.status()).toMatchObject({ phase: 'unlinked', error: 'lost' });
    expect(world.storage.getItem(STORAGE_KEYS.syncQueued)).not.toBeNull();
    expect(await world.store.keys()).toEqual([]);
  });

  it('goes back to linking when the service answers 403', async () => {
    const { controller, macId } = await linkedWorld();
    await svc.set(`sync.fault.${macId}`, { forbidNext: true });
    expect(await controller.pullSync()).toEqual([]);
    await until(() => controller.status().phase === 'unlinked');
    expect(controller.status().error).toBe('removed');
  });

  it('is off when the service does not offer sync', async () => {
    await svc.set('sync.enabled', false);
    const controller = open(controllerWorld());
    expect((await controller.loadSyncConfig()).phase).toBe('off');
  });
});

describe('link offers', () => {
  it.each([
    [{ status: 409, body: {} }, 'full'],
    [{ status: 200, body: { device_id: 'AQIDBAUGBwgJCgsMDQ4PEB', code: 'abc' } }, 'failed'],
    [{ status: 200, body: { device_id: 'AQIDBAUGBwgJCgsMDQ4PEA', code: 'a:b' } }, 'failed'],
    [{ status: 200, body: 'not json' }, 'failed'],
  ])('answers %o with %s', async (answer, code) => {
    await svc.fault({ path: '/v1/sync/link/offer', times: 1, ...answer });
    const controller = open(controllerWorld());
    await controller.loadSyncConfig();
    expect(await controller.offerLink()).toBe(code);
  });

  it('answers "keychain" when the device secret cannot be sealed', async () => {
    const world = controllerWorld();
    world.vault.sealFailure = 'seal failed';
    const controller = open(world);
    expect(await controller.offerLink()).toBe('keychain');
  });
});

describe('pushes and the offline queue', () => {
  it('merges three saves within 1,500 ms into one push', async () => {
    const { world, controller, phone } = await linkedWorld();
    await phone.pull();
    const c = chat({ title: 'Merged' });
    world.chats.records.set(c.meta.id, c);
    for (let i = 0; i < 3; i++) {
      c.snapshot.displayHistory.push({ role: 'user', content: `n${i}` });
      world.chats.records.set(c.meta.id, structuredClone(c));
      controller.noteChatSaved(c.meta.id);
    }
    let got: { change: Change }[] = [];
    await until(async () => {
      got.push(...(await phone.pull()));
      return got.some((g) => g.change.t === 'chat');
    });
    await quietPeriod(100); // a second copy of the chat would arrive by now
    got = [...got, ...(await phone.pull())].filter((g) => g.change.t === 'chat');
    expect(got).toHaveLength(1);
  });

  it('queues a deletion while locked and sends it after the next unlock', async () => {
    const { world, phone } = await linkedWorld();
    await phone.pull();
    const locked = open(world);
    await locked.loadSyncConfig();
    const id = chat().meta.id;
    locked.noteChatDeleted(id);
    await until(() => world.storage.getItem(STORAGE_KEYS.syncQueued) !== null);
    const queued = JSON.parse(world.storage.getItem(STORAGE_KEYS.syncQueued)!);
    expect(queued[id]).toBeGreaterThan(0);
    expect(await locked.unlockSync()).toBe('ok');
    await locked.pullSync();
    const got = await phone.pull();
    expect(got.find((g) => g.change.t === 'del')?.change).toMatchObject({ id });
    expect(world.storage.getItem(STORAGE_KEYS.syncQueued)).toBeNull();
  });

  it('queues nothing on a device that was never linked', async () => {
    const world = controllerWorld();
    const controller = open(world);
    controller.noteChatSaved(chat().meta.id);
    await quietPeriod(50); // nothing is queued after the save
    expect(world.storage.getItem(STORAGE_KEYS.syncQueued)).toBeNull();
  });
});

describe('settings', () => {
  it('applies a synced persona and only suggests Direct where Kloak was chosen', async () => {
    const { world, phone, macId } = await linkedWorld();
    world.storage.setItem(STORAGE_KEYS.defaultResearch, '0');
    const controller = controllers.at(-1)!;
    await phone.send(macId, {
      t: 'set',
      s: [
        { k: 'persona.v1', v: 'coach', at: Date.now(), d: phone.id },
        { k: 'startMode.v1', v: 'direct', at: Date.now(), d: phone.id },
      ],
    });
    await controller.pullSync();
    expect(world.storage.getItem(STORAGE_KEYS.persona)).toBe('coach');
    expect(world.storage.getItem(STORAGE_KEYS.defaultResearch)).toBe('0');
    expect(JSON.parse(world.storage.getItem(STORAGE_KEYS.syncAnnounce)!)).toEqual({ suggestDirect: true });
  });

  it('seeds the ledger from a completed read of the terms only', async () => {
    const { world, phone, macId } = await linkedWorld();
    await phone.pull();
    world.terms.list = null; // the read failed
    const again = open(world);
    await again.loadSyncConfig();
    expect(await again.unlockSync()).toBe('ok');
    await phone.send(macId, { t: 'term', s: [{ id: 'acme', v: 'ACME', at: Date.now(), d: phone.id }] });
    await again.pullSync();
    const got = (await phone.pull()).filter((g) => g.change.t === 'term');
    // Nothing went out marking the synced term removed.
    expect(got).toEqual([]);
  });
});
