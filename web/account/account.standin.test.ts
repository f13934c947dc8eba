// The account card's calls against the real stand-in service over loopback TLS.
import { describe, expect, it } from 'vitest';
import { standInSuite } from '../lib/testing/stand_in_suite.node';
import { standInFetch } from '../chat/testing/stand_in_fetch.node';
import type { AccountService } from './account_service';
import { listMacDevices, removeMacDevice } from './mac_devices';
import { deletePasskey, listPasskeys, passkeysEnabled, registerPasskey } from './passkeys';

type Session = { access_token: string; device_id: string; refresh_token: string };
type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  signInDevice(): Promise<Session>;
  requests(): Promise<{ path: string; method: string; headers: Record<string, string> }[]>;
  stop(): Promise<unknown>;
};
const svc = standInSuite<StandIn>();

function serviceFor(session: Session): AccountService {
  const fetchImpl = standInFetch(svc.caPath);
  return {
    base: svc.baseUrl,
    installHeaders: () => ({ 'X-Orvane-Install': 'install-standin' }),
    fetch: (url, init) =>
      fetchImpl(url, {
        ...init,
        headers: { ...(init.headers as Record<string, string>), authorization: `Bearer ${session.access_token}` },
      }),
  };
}

const TEXTS = { wrongPassword: 'Wrong password.', failed: 'failed' };

describe('account card calls on the stand-in', () => {
  it('lists the signed-in devices with this one current, and removing another revokes it', async () => {
    const mine = await svc.signInDevice();
    const other = await svc.signInDevice();
    const service = serviceFor(mine);
    const listed = await listMacDevices(service);
    expect(listed?.map((d) => [d.id, d.current])).toEqual([
      [mine.device_id, true],
      [other.device_id, false],
    ]);
    expect(await removeMacDevice(service, other.device_id)).toBe(true);
    expect(await removeMacDevice(service, other.device_id)).toBe(false);
    expect((await listMacDevices(service))?.map((d) => d.id)).toEqual([mine.device_id]);
    const sent = (await svc.requests()).filter((r) => r.path.startsWith('/v1/mac/devices'));
    expect(sent.every((r) => r.headers['x-orvane-install'] === 'install-standin')).toBe(true);
  });

  it('entries without a string id are dropped, and an unreadable list is none', async () => {
    const service = serviceFor(await svc.signInDevice());
    await svc.set('devices.extra', [{ name: 'no id' }, { id: 7 }, { id: 'x', name: 'X' }]);
    expect((await listMacDevices(service))?.map((d) => d.id).slice(1)).toEqual(['x']);
    await svc.set('devices.body', '{"devices":');
    expect(await listMacDevices(service)).toBeNull();
  });

  it('registers, lists and deletes a passkey through the service, with a percent-encoded id', async () => {
    const service = serviceFor(await svc.signInDevice());
    const env = {
      PublicKeyCredential: function PublicKeyCredential() {},
      credentials: {
        create: async () => ({ id: 'cred/1 ?', rawId: new Uint8Array([1]).buffer, type: 'public-key', response: {} }),
      },
      userAgent: 'X11; Linux x86_64',
    };
    expect(await passkeysEnabled(service, env)).toBe(true);
    expect(await registerPasskey(service, env, 'wrong', TEXTS)).toEqual({ ok: false, message: 'Wrong password.' });
    const made = await registerPasskey(service, env, 'correct horse', TEXTS);
    expect(made).toMatchObject({ ok: true, passkey: { id: 'cred/1 ?', name: 'Linux', lastUsedAt: 0 } });
    expect((await listPasskeys(service))?.map((p) => p.id)).toEqual(['cred/1 ?']);
    expect(await deletePasskey(service, 'cred/1 ?')).toBe(true);
    expect(await listPasskeys(service)).toEqual([]);
    expect((await svc.requests()).map((r) => r.path)).toContain('/v1/passkeys/cred%2F1%20%3F');
  });

  it('a revoked session lists nothing', async () => {
    const mine = await svc.signInDevice();
    const service = serviceFor(mine);
    expect(await removeMacDevice(service, mine.device_id)).toBe(true);
    expect(await listMacDevices(service)).toBeNull();
  });
});
