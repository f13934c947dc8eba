import { afterEach, describe, expect, it } from 'vitest';
import { isSignedIn } from './signed_in';
import { resolveStartState } from './start_state';
import { installFakeBridge, type FakeBridge } from './testing/fake_bridge';

type SessionAnswer = Record<string, unknown> | 'network' | 'not json';

interface Case {
  name: string;
  signedIn?: boolean | 'fails';
  session?: SessionAnswer;
  version?: string;
  vault?: Record<string, unknown> | 'fails';
  unlock?: string;
  expected: string;
}

const realFetch = globalThis.fetch;
let bridge: FakeBridge | undefined;
afterEach(() => {
  globalThis.fetch = realFetch;
  bridge?.uninstall();
});

const unlockedVault = {
  lockEnabled: false,
  locked: false,
  secureEnclave: false,
  biometrics: false,
  lockAfterMinutes: 15,
};

function arrange(c: Case) {
  const fetched: string[] = [];
  globalThis.fetch = (async (input: RequestInfo | URL) => {
    fetched.push(String(input));
    const session = c.session ?? { ok: true, required: true };
    if (session === 'network') throw new TypeError('Load failed');
    return new Response(session === 'not json' ? '<html>' : JSON.stringify(session));
  }) as typeof fetch;
  bridge = installFakeBridge({
    session_status: () => {
      if (c.signedIn === 'fails') throw 'Command session_status not found';
      return { signedIn: c.signedIn ?? true, account: null };
    },
    app_info: () => ({ version: c.version ?? '1.0.8', channel: 'stable' }),
    vault_status: () => {
      if (c.vault === 'fails') throw 'vault failed';
      return c.vault ?? unlockedVault;
    },
    vault_unlock: () => {
      if (c.unlock) throw c.unlock;
      return null;
    },
  });
  return fetched;
}

describe('resolveStartState', () => {
  it.each<Case>([
    { name: 'signed out', signedIn: false, expected: 'login' },
    { name: 'session status failing', signedIn: 'fails', expected: 'login' },
    { name: 'service says not signed in', session: { ok: false, required: true }, expected: 'login' },
    { name: 'service says not signed in, required absent', session: { ok: false }, expected: 'login' },
    { name: 'service does not require sign-in', session: { ok: false, required: false }, expected: 'open' },
    { name: 'service unreachable', session: 'network', expected: 'open' },
    { name: 'service answer not JSON', session: 'not json', expected: 'open' },
    { name: 'minimum one patch above', session: { ok: true, mac_min_version: '1.0.9' }, expected: 'update' },
    { name: 'minimum equal to the version', session: { ok: true, mac_min_version: '1.0.8' }, expected: 'open' },
    { name: 'minimum not a text', session: { ok: true, mac_min_version: 109 }, expected: 'open' },
    {
      name: 'update wins over a locked vault',
      session: { ok: true, mac_min_version: '2.0' },
      vault: { ...unlockedVault, lockEnabled: true, locked: true },
      expected: 'update',
    },
    { name: 'vault locked', vault: { ...unlockedVault, lockEnabled: true, locked: true }, expected: 'locked' },
    {
      name: 'vault locked though the setting changed meanwhile',
      vault: { ...unlockedVault, lockEnabled: false, locked: true },
      expected: 'locked',
    },
    { name: 'lock off, keychain unreadable', unlock: 'keychain_unavailable', expected: 'keychain' },
    { name: 'lock off, other unlock failure', unlock: 'denied', expected: 'open' },
    {
      name: 'lock on and unlocked: no unlock call',
      vault: { ...unlockedVault, lockEnabled: true },
      unlock: 'keychain_unavailable',
      expected: 'open',
    },
    { name: 'vault status failing', vault: 'fails', unlock: 'keychain_unavailable', expected: 'open' },
    { name: 'all well', expected: 'open' },
  ])('$name -> $expected', async (c) => {
    arrange(c);
    expect(await resolveStartState()).toBe(c.expected);
  });

  it('asks the service nothing while signed out, and keeps the signed-in flag in step', async () => {
    const fetched = arrange({ name: '', signedIn: false, expected: 'login' });
    await resolveStartState();
    expect(fetched).toEqual([]);
    expect(isSignedIn()).toBe(false);

    arrange({ name: '', session: 'network', expected: 'open' });
    await resolveStartState();
    expect(isSignedIn()).toBe(true);

    arrange({ name: '', session: { ok: false }, expected: 'login' });
    await resolveStartState();
    expect(isSignedIn()).toBe(false);
  });

  it('unlocks with the empty reason and asks the session on the service base', async () => {
    const fetched = arrange({ name: '', expected: 'open' });
    await resolveStartState();
    expect(bridge?.calls.find((c) => c.cmd === 'vault_unlock')?.args).toEqual({ reason: '' });
    expect(fetched.every((url) => url === 'https://service.test/v1/session')).toBe(true);
  });
});
