import { describe, expect, it } from 'vitest';
import {
  decideLegalGate,
  isLegalNoticeAccepted,
  makeLegalAcceptance,
  readLegalNotice,
  type LegalNotice,
} from './legal_notice';
import { readNudgeCount, readNudgeRecord, nudgeDue, startingDirectChat, nudgeState } from './nudge';
import { cardTop, spotlightHole } from './callout_geometry';

const NOTICE: LegalNotice = {
  version: '3',
  digest: 'ab'.repeat(32),
  title: 'Updated terms',
  body: 'Line one\nLine two',
  effective_date: '2026-12-01',
};

describe('readLegalNotice', () => {
  it.each<[string, Partial<Record<keyof LegalNotice, unknown>>, boolean]>([
    ['as published', {}, true],
    ['a 64-character version with dots and dashes', { version: `v1.2-${'a'.repeat(59)}` }, true],
    ['a version of 65 characters', { version: 'a'.repeat(65) }, false],
    ['a version with a space', { version: 'v 3' }, false],
    ['an upper-case digest', { digest: 'AB'.repeat(32) }, false],
    ['a short digest', { digest: 'ab'.repeat(31) }, false],
    ['a title of 160 characters', { title: 't'.repeat(160) }, true],
    ['a title of 161 characters', { title: 't'.repeat(161) }, false],
    ['an empty body', { body: '' }, false],
    ['a body of 20,001 characters', { body: 'b'.repeat(20_001) }, false],
    ['a date without its day', { effective_date: '2026-12' }, false],
    ['a number for a version', { version: 3 }, false],
  ])('%s → %s', (_name, change, ok) => {
    expect(readLegalNotice({ ...NOTICE, ...change }) !== null).toBe(ok);
  });

  it.each([null, 'text', [NOTICE]])('%j is no notice', (value) => {
    expect(readLegalNotice(value)).toBeNull();
  });
});

describe('acceptance', () => {
  const receipt = makeLegalAcceptance(NOTICE, new Date('2026-12-02T10:00:00Z'));
  it.each<[string, string | null, boolean]>([
    ['its own receipt', receipt, true],
    [
      'the same version with another digest',
      JSON.stringify({ ...JSON.parse(receipt), digest: 'cd'.repeat(32) }),
      false,
    ],
    ['another version', JSON.stringify({ ...JSON.parse(receipt), version: '2' }), false],
    ['no acceptance time', JSON.stringify({ version: '3', digest: NOTICE.digest }), false],
    ['no receipt', null, false],
    ['broken JSON', '{"version"', false],
    ['JSON null', 'null', false],
  ])('%s: %s', (_name, stored, accepted) => {
    expect(isLegalNoticeAccepted(NOTICE, stored)).toBe(accepted);
  });

  it.each([
    [
      'the fetch failed',
      { notice: NOTICE, receipt: null, checkedBefore: true, fetchFailed: true },
      { show: false, ready: true, stamp: false },
    ],
    [
      'no notice',
      { notice: null, receipt: null, checkedBefore: true, fetchFailed: false },
      { show: false, ready: true, stamp: false },
    ],
    [
      'accepted before',
      { notice: NOTICE, receipt, checkedBefore: true, fetchFailed: false },
      { show: false, ready: true, stamp: false },
    ],
    [
      'a new notice after a check',
      { notice: NOTICE, receipt: null, checkedBefore: true, fetchFailed: false },
      { show: true, ready: false, stamp: false },
    ],
    [
      'the first notice ever',
      { notice: NOTICE, receipt: null, checkedBefore: false, fetchFailed: false },
      { show: false, ready: true, stamp: true },
    ],
  ])('decideLegalGate: %s', (_name, input, decision) => {
    expect(decideLegalGate(input)).toEqual(decision);
  });
});

describe('the Kloak nudge record', () => {
  it.each<[unknown, number]>([
    [2, 2],
    [250, 99],
    [99.9, 99],
    [3.7, 3],
    [-4, 0],
    ['5', 0],
    [Number.NaN, 0],
    [null, 0],
  ])('a stored count of %j reads %i', (stored, count) => {
    expect(readNudgeCount(stored)).toBe(count);
    expect(readNudgeRecord(JSON.stringify({ completedOpenChats: stored })).completedOpenChats).toBe(
      Number.isNaN(stored) ? 0 : count,
    );
  });

  it.each(['[]', '"x"', '7', 'null', '{', ''])('a stored %j reads as the empty record', (text) => {
    expect(readNudgeRecord(text)).toEqual({ completedOpenChats: 0, usedProtected: false, shown: false });
  });

  it('three finished Direct Chats make it due; leaving Kloak Chat or being shown stops it', () => {
    const chat = [{ role: 'user', content: 'hi' }];
    let record = readNudgeRecord(null);
    record = startingDirectChat(record, 'open_research', [{ role: 'user', content: '   ' }]);
    expect(record.completedOpenChats).toBe(0);
    for (let i = 0; i < 3; i += 1) record = startingDirectChat(record, 'open_research', chat);
    expect(nudgeDue(record)).toBe(true);
    expect(nudgeDue(startingDirectChat(record, 'protected', []))).toBe(false);
    expect(nudgeDue({ ...record, shown: true })).toBe(false);
    expect(startingDirectChat({ ...record, shown: true }, 'open_research', chat).completedOpenChats).toBe(3);
  });

  it('every change is stored at once; a refusing storage changes nothing else', () => {
    const map = new Map<string, string>();
    const state = nudgeState({ getItem: (k) => map.get(k) ?? null, setItem: (k, v) => void map.set(k, v) });
    for (let i = 0; i < 3; i += 1) state.startingDirectChat('open_research', [{ role: 'user', content: 'q' }]);
    expect(state.due()).toBe(true);
    state.dismissed();
    expect(state.due()).toBe(false);
    expect(JSON.parse(map.get('orvane.protected-nudge.v1') ?? '{}')).toEqual({
      completedOpenChats: 3,
      usedProtected: false,
      shown: true,
    });
    const refusing = nudgeState({
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    });
    expect(refusing.dismissed()).toEqual({ completedOpenChats: 0, usedProtected: false, shown: true });
    expect(refusing.due()).toBe(false);
  });
});

describe('callout geometry', () => {
  const anchor = { left: 100, top: 500, width: 80, height: 30 };
  it.each([
    ['no preview', anchor, undefined, undefined, { left: 90, top: 494, width: 100, height: 42 }],
    ['the protected chip', anchor, 'mode', 'protected', { left: 80, top: 495, width: 120, height: 40 }],
    ['the quick chip', anchor, 'effort', 'quick', { left: 86, top: 495, width: 108, height: 40 }],
    ['another chip', anchor, 'model', 'grok', { left: 88, top: 495, width: 104, height: 40 }],
    [
      'an anchor at the corner',
      { left: 2, top: 1, width: 20, height: 20 },
      undefined,
      undefined,
      { left: 8, top: 8, width: 24, height: 19 },
    ],
  ])('hole for %s', (_name, box, preview, chip, hole) => {
    expect(spotlightHole(box, preview, chip)).toEqual({ ...hole, radius: 14 });
  });

  it.each<[string, Parameters<typeof cardTop>, number]>([
    ['no anchor', [null, 200, 800], 8],
    ['room above', [{ left: 0, top: 500, width: 10, height: 40, radius: 14 }, 200, 800], 288],
    ['room above with a preview', [{ left: 0, top: 500, width: 10, height: 40, radius: 14 }, 200, 800, 'mode'], 280],
    ['card height unknown', [{ left: 0, top: 500, width: 10, height: 40, radius: 14 }, null, 800], 168],
    ['no room, hole in the upper half', [{ left: 0, top: 100, width: 10, height: 40, radius: 14 }, 200, 800], 8],
    ['no room, hole in the lower half', [{ left: 0, top: 500, width: 10, height: 40, radius: 14 }, 600, 800], 0],
  ])('card top with %s', (_name, args, top) => {
    expect(cardTop(...args)).toBe(top);
  });
});
