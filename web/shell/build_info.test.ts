import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import {
  buildId,
  checkIsDue,
  isBuildId,
  offersLiveBuild,
  readLiveBuild,
  shownBuild,
  updateStateTextKey,
} from './build_info';
import { createBusyCounter } from './busy';

const realFetch = globalThis.fetch;
afterEach(() => {
  globalThis.fetch = realFetch;
});

describe('build id', () => {
  it('is the one the embedded version file carries, so the desktop app never offers a reload', () => {
    const file = JSON.parse(readFileSync(resolve(__dirname, '../public/version.json'), 'utf8'));
    expect(file).toEqual({ build: buildId });
  });

  it('shows without the platform prefix the wire carries', () => {
    expect(shownBuild('mac-1.0.8-099f4791')).toBe('1.0.8-099f4791');
    expect(shownBuild('dev')).toBe('dev');
  });

  it.each([
    ['mac-1.0.8-099f4791', true],
    ['a'.repeat(40), true],
    ['a'.repeat(41), false],
    ['has space', false],
    ['', false],
    [42, false],
  ])('%j is a build id: %s', (value, ok) => {
    expect(isBuildId(value)).toBe(ok);
  });

  it.each([
    ['a live build', 200, '{"build":"mac-1.0.9-abc"}', 'mac-1.0.9-abc'],
    ['a build with a space', 200, '{"build":"mac 1.0.9"}', null],
    ['no build field', 200, '{}', null],
    ['not JSON', 200, '<html>', null],
    ['a missing file', 404, '{"build":"x"}', null],
  ])('readLiveBuild with %s', async (_name, status, body, expected) => {
    const seen: RequestInit[] = [];
    globalThis.fetch = (async (_input: RequestInfo | URL, init?: RequestInit) => {
      seen.push(init ?? {});
      return new Response(body, { status });
    }) as typeof fetch;
    expect(await readLiveBuild()).toBe(expected);
    expect(seen[0]).toMatchObject({ cache: 'no-store', credentials: 'omit' });
  });
});

describe('web version offer rules', () => {
  it.each([
    ['dev', 0, null, false],
    ['b1', 1_000_000, null, true],
    ['b1', 1_000_000, 1_000_000 - 299_999, false],
    ['b1', 1_000_000, 1_000_000 - 300_000, true],
  ])('own %s at %i after a check at %j: due %s', (own, now, last, due) => {
    expect(checkIsDue(own, now, last)).toBe(due);
  });

  it.each([
    ['b2', 10, 0, true],
    ['b1', 10, 0, false],
    [null, 10, 0, false],
    ['b2', 10, 11, false],
  ])('live %j at %i, snoozed until %i: offered %s', (live, now, snooze, offered) => {
    expect(offersLiveBuild('b1', live, now, snooze)).toBe(offered);
  });

  it.each([
    ['checking', 'settings.checkUpdate.checking'],
    ['downloading', 'settings.checkUpdate.installing'],
    ['restart', 'settings.checkUpdate.restart'],
    ['ready', null],
    ['toString', null],
  ])('update state %s -> %j', (state, key) => {
    expect(updateStateTextKey(state)).toBe(key);
  });
});

describe('busy counter', () => {
  it('resolves waiters when it reaches zero, and never goes below it', async () => {
    const busy = createBusyCounter();
    busy.end();
    await busy.whenNotBusy();
    busy.begin();
    busy.begin();
    let done = false;
    const waiting = busy.whenNotBusy().then(() => (done = true));
    busy.end();
    await Promise.resolve();
    expect(done).toBe(false);
    busy.end();
    await waiting;
    expect(done).toBe(true);
    busy.end();
    busy.begin();
    let again = false;
    void busy.whenNotBusy().then(() => (again = true));
    busy.end();
    await Promise.resolve();
    expect(again).toBe(true);
  });
});
