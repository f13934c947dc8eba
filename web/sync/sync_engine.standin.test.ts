// The sync engine of a Mac against the stand-in service over loopback TLS and a scripted phone
// that knows only the formats: linking, catch-up, what leaves this device, and the relay's faults.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../tools/stand-in-service/client.mjs';
// @ts-expect-error the scripted phone is plain JavaScript
import { createPhone } from '../../tests/sync-peer/phone.mjs';
import { makeAuthenticatedFetch } from '../shell/authenticated_fetch';
import { standInFetch } from '../chat/testing/stand_in_fetch.node';
import { maskForSync } from './sync_masking';
import { chat, chatId } from './testing/chat_fixtures';
import { offerStandInMac, type StandInMac } from './testing/standin_mac.node';
import { scaled } from '../lib/testing/time';

type Svc = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  fault(f: unknown): Promise<unknown>;
  requests(): Promise<
    { path: string; method: string; headers: Record<string, string>; sync?: { verified: boolean } }[]
  >;
  stop(): Promise<unknown>;
};
type Change = Record<string, unknown> & { t: string };
type Phone = {
  id: string;
  devices: unknown[];
  link(pairing: string, options?: { chats?: number }): Promise<unknown>;
  send(
    to: string,
    change: Change,
    options?: { order?: (items: unknown[]) => unknown[]; sentAt?: number },
  ): Promise<number>;
  pull(): Promise<{ from: string; change: Change }[]>;
  publishRoster(devices?: unknown[]): Promise<unknown>;
  self: unknown;
  pairing: string;
};

let svc: Svc;
beforeAll(async () => {
  svc = await startStandIn({ lifetime: scaled(600_000) / 1000, startTimeoutMs: scaled(10_000) });
}, scaled(30_000));
afterAll(async () => {
  await svc?.stop();
});
beforeEach(async () => {
  await svc.reset();
});

const newPhone = (kind = 'phone'): Promise<Phone> => createPhone({ baseUrl: svc.baseUrl, caPath: svc.caPath, kind });

async function linked(chats = 0): Promise<{ mac: StandInMac; phone: Phone }> {
  const phone = await newPhone();
  const mac = await offerStandInMac(svc);
  await phone.link(mac.pairing, { chats });
  await mac.engine.pull();
  expect(mac.engine.linked).toBe(true);
  await mac.engine.refresh();
  await phone.pull(); // what the Mac sent on linking (its asks)
  return { mac, phone };
}

// About 400,000 bytes of JSON: the text is in both the wire and the display history.
const bigChat = () => chat({ messages: [['user', 'x'.repeat(199_000)]] });

describe('linking', () => {
  it('catches up on a welcome of three chats, a masked copy read-only and a large chat in reversed parts', async () => {
    const phone = await newPhone();
    const mac = await offerStandInMac(svc);
    await phone.link(mac.pairing, { chats: 3 });
    const direct = chat({ title: 'Direct one' });
    const copy = maskForSync(
      chat({
        mode: 'protected',
        messages: [['user', 'Hi Tamsin']],
        mappings: [{ original: 'Tamsin', placeholder: '[TOKEN_1]', type: 'PERSON_NAME' }],
      }),
      false,
    )!;
    const big = bigChat();
    await phone.send(mac.deviceId, { t: 'chat', rec: direct, masked: false });
    await phone.send(mac.deviceId, { t: 'chat', rec: copy.record, masked: true });
    const pieces = await phone.send(
      mac.deviceId,
      { t: 'chat', rec: big, masked: false },
      {
        order: (items) => [...items].reverse().concat([items[1]]),
      },
    );
    expect(pieces).toBe(4);
    const result = await mac.engine.pull();
    expect(mac.engine.linked).toBe(true);
    expect(result.changed.sort()).toEqual([direct.meta.id, copy.record.meta.id, big.meta.id].sort());
    expect(mac.engine.catchUp()).toMatchObject({ expected: 3, got: 3, done: true });
    expect(mac.engine.isReadOnly(copy.record.meta.id)).toBe(true);
    expect(mac.engine.isReadOnly(direct.meta.id)).toBe(false);
    expect(mac.chats.records.get(big.meta.id)?.snapshot.displayHistory[0].content).toHaveLength(199_000);
    // Every piece, the duplicate too, was acknowledged.
    expect((await mac.engine.pull()).applied).toBe(0);
  });

  it('a welcome announcing more chats than a device keeps counts as an unknown number, and the catch-up ends', async () => {
    const phone = await newPhone();
    const mac = await offerStandInMac(svc);
    await phone.link(mac.pairing, { chats: 100_000 });
    await phone.send(mac.deviceId, { t: 'chat', rec: chat({ title: 'The only one' }), masked: false });
    await mac.engine.pull();
    expect(mac.engine.catchUp()).toMatchObject({ expected: null, got: 1, done: false });
    await mac.engine.pull();
    expect(mac.engine.catchUp()).toMatchObject({ got: 1, done: true });
  });

  it('a catch-up that stops arriving short of its count ends two minutes after the last chat', async () => {
    const phone = await newPhone();
    const mac = await offerStandInMac(svc);
    await phone.link(mac.pairing, { chats: 3 });
    await phone.send(mac.deviceId, { t: 'chat', rec: chat({ title: 'One of three' }), masked: false });
    const start = Date.now();
    mac.setNow(start);
    await mac.engine.pull();
    mac.setNow(start + 119_000);
    await mac.engine.pull();
    expect(mac.engine.catchUp()).toMatchObject({ expected: 3, got: 1, done: false });
    mac.setNow(start + 121_000);
    await mac.engine.pull();
    expect(mac.engine.catchUp()).toMatchObject({ expected: 3, got: 1, done: true });
  });

  it('refuses a welcome whose check value does not match', async () => {
    const phone = await newPhone();
    const mac = await offerStandInMac(svc);
    const wrong = mac.pairing.replace(/^(QXS1:[^:]+:[^:]+:)[^:]+/, '$1AAAAAAAAAAAAAAAAAAAAAA');
    await phone.link(wrong);
    const result = await mac.engine.pull();
    expect(result.rejected).toBe(1);
    expect(mac.engine.linked).toBe(false);
  });
});

describe('sent from here', () => {
  it('sends a Direct chat once, a kept Kloak chat masked, and a deletion', async () => {
    const { mac, phone } = await linked();
    const direct = chat({ title: 'Plans' });
    mac.chats.records.set(direct.meta.id, direct);
    expect(await mac.engine.pushChat(direct.meta.id)).toBe('sent');
    expect(await mac.engine.pushChat(direct.meta.id)).toBe('unchanged');
    const touched = structuredClone(direct);
    touched.meta.updatedAt = '2026-05-01T00:00:00.000Z';
    touched.meta.unread = true;
    mac.chats.records.set(direct.meta.id, touched);
    expect(await mac.engine.pushChat(direct.meta.id)).toBe('unchanged');
    const kloak = chat({
      mode: 'protected',
      title: 'Card for Tamsin Quellby',
      messages: [['user', 'Tamsin Quellby pays with 4111 1111 1111 1111']],
      mappings: [
        { original: 'Tamsin Quellby', placeholder: '[TOKEN_1]', type: 'PERSON_NAME' },
        { original: '4111 1111 1111 1111', placeholder: '[TOKEN_2]', type: 'CARD_NUMBER' },
      ],
    });
    mac.chats.records.set(kloak.meta.id, kloak);
    expect(await mac.engine.pushChat(kloak.meta.id)).toBe('sent');
    await mac.engine.pushDelete(direct.meta.id);
    const got = await phone.pull();
    const chats = got.filter((g) => g.change.t === 'chat');
    expect(chats.filter((g) => (g.change.rec as { meta: { id: string } }).meta.id === direct.meta.id)).toHaveLength(1);
    const masked = chats.find((g) => (g.change.rec as { meta: { id: string } }).meta.id === kloak.meta.id)!;
    expect(masked.change.masked).toBe(true);
    const text = JSON.stringify(masked.change);
    for (const value of ['Tamsin', 'Quellby', '4111']) expect(text).not.toContain(value);
    expect(got.find((g) => g.change.t === 'del')?.change).toMatchObject({ t: 'del', id: direct.meta.id });
  });

  it('signs every call, carries the bearer and no cookie', async () => {
    const { mac } = await linked();
    const c = chat();
    mac.chats.records.set(c.meta.id, c);
    await mac.engine.pushChat(c.meta.id);
    await mac.engine.pull();
    const calls = (await svc.requests()).filter((r) => r.path.startsWith('/v1/sync/') && r.headers['x-orvane-sync']);
    const mine = calls.filter((r) => r.headers['x-orvane-sync'].startsWith(`${mac.deviceId}.`));
    expect(mine.length).toBeGreaterThan(4);
    for (const r of mine) {
      expect(r.sync?.verified).toBe(true);
      expect(r.headers.authorization).toBe('Bearer mat_mac');
      expect(r.headers.cookie).toBeUndefined();
    }
  });

  it('retries a forced 401 through the authenticated fetch', async () => {
    const { mac } = await linked();
    const tokens: boolean[] = [];
    const authed = makeAuthenticatedFetch({
      plainFetch: (async (input: Request) => {
        const reach = standInFetch(svc.caPath);
        return reach(input.url, { method: input.method, headers: input.headers });
      }) as typeof fetch,
      token: async (force) => (tokens.push(force), force ? 'mat_fresh' : 'mat_stale'),
      isApiUrl: () => true,
      onSignedOut: () => undefined,
    });
    await svc.fault({ path: '/v1/sync/config', status: 401, times: 1 });
    const answer = await authed(`${svc.baseUrl}/v1/sync/config`, { headers: { accept: 'application/json' } });
    expect(answer.status).toBe(200);
    expect(tokens).toEqual([false, true]);
    expect(mac.engine.linked).toBe(true);
  });
});

describe('relay faults', () => {
  it('sends a dropped chat again with its next save', async () => {
    const { mac, phone } = await linked();
    await svc.set(`sync.fault.${phone.id}`, { drop: 1 });
    const c = chat({ messages: [['user', 'one']] });
    mac.chats.records.set(c.meta.id, c);
    await mac.engine.pushChat(c.meta.id);
    expect(await phone.pull()).toEqual([]);
    c.snapshot.displayHistory.push({ role: 'assistant', content: 'two' });
    mac.chats.records.set(c.meta.id, c);
    expect(await mac.engine.pushChat(c.meta.id)).toBe('sent');
    expect((await phone.pull()).map((g) => g.change.t)).toEqual(['chat']);
  });

  it('applies nothing from a truncated envelope and drops it', async () => {
    const { mac, phone } = await linked();
    await svc.set(`sync.fault.${mac.deviceId}`, { truncate: 1 });
    await phone.send(mac.deviceId, { t: 'chat', rec: chat(), masked: false });
    const result = await mac.engine.pull();
    expect(result).toMatchObject({ applied: 0, rejected: 1 });
    expect(mac.chats.records.size).toBe(0);
    expect((await mac.engine.pull()).rejected).toBe(0);
  });

  it('keeps a set with a held piece unacknowledged until the piece comes', async () => {
    const { mac, phone } = await linked();
    await svc.set(`sync.fault.${mac.deviceId}`, { hold: { count: 1, pulls: 1 } });
    const big = bigChat();
    await phone.send(mac.deviceId, { t: 'chat', rec: big, masked: false });
    const first = await mac.engine.pull();
    expect(first.changed).toEqual([]);
    expect(mac.chats.records.has(big.meta.id)).toBe(false);
    const second = await mac.engine.pull();
    expect(second.changed).toEqual([big.meta.id]);
  });

  it('drops the pieces of a set that stays unfinished past ten minutes, and opens held pieces once', async () => {
    const { mac, phone } = await linked();
    await phone.send(mac.deviceId, { t: 'chat', rec: bigChat(), masked: false }, { order: (items) => items.slice(1) });
    const valid = chat({ title: 'Behind the pieces' });
    await phone.send(mac.deviceId, { t: 'chat', rec: valid, masked: false });
    const opened = vi.spyOn(mac.prims, 'verify');
    expect((await mac.engine.pull()).changed).toEqual([valid.meta.id]);
    const firstOpens = opened.mock.calls.length;
    expect(firstOpens).toBeGreaterThan(0);
    // The device's own clock moves on; the service's stays, as the signed calls need.
    mac.setEngineAhead(9 * 60_000);
    expect(await mac.engine.pull()).toMatchObject({ applied: 0, rejected: 0 });
    expect(opened.mock.calls.length).toBe(firstOpens);
    mac.setEngineAhead(11 * 60_000);
    // The chat comes in three pieces; the first never came.
    expect((await mac.engine.pull()).rejected).toBe(2);
    expect(await mac.engine.pull()).toMatchObject({ applied: 0, rejected: 0 });
  });

  it('applies a chat from a device new in roster v2 before its own refresh', async () => {
    const { mac, phone } = await linked();
    const tablet = await newPhone('web');
    await phone.link(tablet.pairing);
    tablet.devices = (phone.devices as unknown[]).slice();
    const c = chat({ title: 'From the tablet' });
    await tablet.send(mac.deviceId, { t: 'chat', rec: c, masked: false });
    const result = await mac.engine.pull();
    expect(result.changed).toEqual([c.meta.id]);
  });

  it('applies an envelope that the relay delivers twice only once', async () => {
    const phone = await newPhone();
    const mac = await offerStandInMac(svc);
    await phone.link(mac.pairing, { chats: 2 });
    const first = chat({ title: 'First of two' });
    await phone.send(
      mac.deviceId,
      { t: 'chat', rec: first, masked: false },
      { order: (items) => [...items, ...items] },
    );
    const result = await mac.engine.pull();
    expect(result).toMatchObject({ changed: [first.meta.id], rejected: 1 });
    // The copy seen before does not count as the second chat of the catch-up.
    expect(mac.engine.catchUp()).toMatchObject({ expected: 2, got: 1, done: false });
  });

  it('saves the dirty mark before it sends, so a send cut short is sent again after a reload', async () => {
    const { mac } = await linked();
    const c = chat({ title: 'Cut short' });
    mac.chats.records.set(c.meta.id, c);
    await svc.fault({ path: '/v1/sync/send', status: 500, times: 1 });
    await expect(mac.engine.pushChat(c.meta.id)).rejects.toThrow();
    expect(mac.lastSavedState()?.dirty[c.meta.id]).toBe(0);
  });

  it('drops an envelope sent 11 minutes ahead and applies one 9 minutes ahead', async () => {
    const { mac, phone } = await linked();
    const late = chat();
    const fine = chat();
    await phone.send(mac.deviceId, { t: 'chat', rec: late, masked: false }, { sentAt: Date.now() + 11 * 60_000 });
    await phone.send(mac.deviceId, { t: 'chat', rec: fine, masked: false }, { sentAt: Date.now() + 9 * 60_000 });
    const result = await mac.engine.pull();
    expect(result.changed).toEqual([fine.meta.id]);
    expect(result.rejected).toBe(1);
  });

  it('drops an envelope from a device outside the roster', async () => {
    const { mac } = await linked();
    const stranger = await newPhone('web');
    stranger.devices = [{ id: mac.deviceId, kind: 'mac', name: '', ecdh: toEcdh(mac), sig: '' }];
    await stranger.send(mac.deviceId, { t: 'chat', rec: chat(), masked: false }).catch(() => undefined);
    const result = await mac.engine.pull();
    expect(result.applied).toBe(0);
  });

  it('throttles a device with 601 pending envelopes to one send per 30 minutes, not one with 600', async () => {
    const { mac, phone } = await linked();
    const sendOne = async () => {
      const c = chat({ messages: [['user', chatId().toString()]] });
      mac.chats.records.set(c.meta.id, c);
      await mac.engine.pushChat(c.meta.id);
    };
    await svc.set(`sync.fault.${phone.id}`, { pending: 600 });
    await mac.engine.refresh();
    await sendOne();
    await sendOne();
    expect((await phone.pull()).filter((g) => g.change.t === 'chat')).toHaveLength(2);
    await svc.set(`sync.fault.${phone.id}`, { pending: 601 });
    await mac.engine.refresh();
    await sendOne();
    // The next collection is within 30 minutes of the release: the device waits.
    await mac.engine.refresh();
    await sendOne();
    expect((await phone.pull()).filter((g) => g.change.t === 'chat')).toHaveLength(1);
    expect(mac.engine.stateCopy().snapshots[phone.id]).toHaveLength(1);
  });
});

describe('settings through sync', () => {
  it('applies a synced persona and marks projects as arrived during a catch-up', async () => {
    const phone = await newPhone();
    const mac = await offerStandInMac(svc);
    await phone.link(mac.pairing, { chats: 5 });
    await phone.send(mac.deviceId, { t: 'set', s: [{ k: 'persona.v1', v: 'coach', at: Date.now(), d: phone.id }] });
    await mac.engine.pull();
    expect(mac.applied).toEqual([[{ k: 'persona.v1', v: 'coach' }]]);
    expect(mac.engine.catchUp()).toMatchObject({ proj: true, done: false });
  });
});

describe('engine edge cases', () => {
  it('reports a Kloak chat that cannot be masked as kept and sends nothing', async () => {
    const { mac, phone } = await linked();
    const c = chat({
      mode: 'protected',
      messages: [['user', 'ab']],
      mappings: [
        { original: 'TOKEN', placeholder: '[TOKEN_2]', type: 'ORGANIZATION' },
        { original: 'ab', placeholder: '[TOKEN_1]', type: 'EMAIL' },
      ],
    });
    mac.chats.records.set(c.meta.id, c);
    expect(await mac.engine.pushChat(c.meta.id)).toBe('kept');
    expect(await mac.engine.pushChat(chatId())).toBe('missing');
    expect(await phone.pull()).toEqual([]);
  });

  it('keeps a chat updated after a deletion and sends it again', async () => {
    const { mac, phone } = await linked();
    const c = chat({ updatedAt: '2026-03-01T12:00:00+02:00' });
    mac.chats.records.set(c.meta.id, c);
    await mac.engine.pushChat(c.meta.id);
    await phone.pull();
    // An hour before the chat's last update, which as text would sort after it.
    await phone.send(mac.deviceId, { t: 'del', id: c.meta.id, at: Date.parse('2026-03-01T09:00:00Z') });
    const result = await mac.engine.pull();
    expect(result.changed).toEqual([]);
    expect(mac.chats.records.has(c.meta.id)).toBe(true);
    expect((await phone.pull()).map((g) => g.change.t)).toContain('chat');
    await phone.send(mac.deviceId, { t: 'del', id: c.meta.id, at: Date.parse('2026-03-01T11:00:00Z') });
    expect((await mac.engine.pull()).changed).toEqual([c.meta.id]);
    expect(mac.chats.records.has(c.meta.id)).toBe(false);
  });

  it('refuses a masked copy that carries mappings, and a chat with an unparseable time', async () => {
    const { mac, phone } = await linked();
    const copy = chat({ mappings: [{ original: 'Ana', placeholder: '[TOKEN_1]', type: 'PERSON_NAME' }] });
    const odd = chat({ updatedAt: 'not a time' });
    await phone.send(mac.deviceId, { t: 'chat', rec: copy, masked: true });
    await phone.send(mac.deviceId, { t: 'chat', rec: odd, masked: false });
    const result = await mac.engine.pull();
    expect(result.changed).toEqual([]);
    expect(mac.chats.records.size).toBe(0);
  });

  it('keeps the written copy here against a masked copy from the phone', async () => {
    const { mac, phone } = await linked();
    const written = chat({ title: 'Ana', messages: [['user', 'Hello Ana there']] });
    mac.chats.records.set(written.meta.id, written);
    const masked = structuredClone(written);
    masked.meta.title = '[TOKEN_1]';
    masked.snapshot.displayHistory[0].content = 'Hello [TOKEN_1] there';
    masked.snapshot.wireHistory[0].content = 'Hello [TOKEN_1] there';
    masked.meta.updatedAt = '2026-09-01T00:00:00.000Z';
    await phone.send(mac.deviceId, { t: 'chat', rec: masked, masked: true });
    await mac.engine.pull();
    expect(mac.chats.records.get(written.meta.id)?.snapshot.displayHistory[0].content).toBe('Hello Ana there');
    expect(mac.engine.isReadOnly(written.meta.id)).toBe(false);
  });

  it('answers a want of every chat by sending them again', async () => {
    const { mac, phone } = await linked();
    const c = chat();
    mac.chats.records.set(c.meta.id, c);
    await mac.engine.pushChat(c.meta.id);
    await phone.pull();
    await phone.send(mac.deviceId, { t: 'want', ids: ['*'] });
    await mac.engine.pull();
    await mac.engine.pull();
    expect((await phone.pull()).filter((g) => g.change.t === 'chat')).toHaveLength(1);
  });
});

function toEcdh(mac: StandInMac): string {
  return Buffer.from(mac.identity.ecdhPublic).toString('base64url');
}
