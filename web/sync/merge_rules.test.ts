// The masking and merge rules of sync: what leaves the device and how an incoming chat meets
// the local one.
import { describe, expect, it } from 'vitest';
import type { ProjectRecord } from '../chat/projects';
import {
  decideChatMerge,
  fitsPlaceholderTemplate,
  historiesConflict,
  isLaterTime,
  laterTime,
  introducesPlaceholders,
  mergeChatMeta,
  mergeWrittenCopy,
} from './merge_rules';
import { webPrims } from './prims';
import { contentMark, maskForSync, maskProjectForSync, replacementList } from './sync_masking';
import { chat } from './testing/chat_fixtures';

const tamsin = { original: 'Tamsin Quellby', placeholder: '[TOKEN_1]', type: 'PERSON_NAME' };

describe('maskForSync', () => {
  it('replaces the full name and the given name alone, but not a longer word', () => {
    const record = chat({
      mode: 'protected',
      title: 'About Tamsin',
      messages: [['user', 'Tamsin Quellby and  tamsin met Tamsinella']],
      mappings: [tamsin],
    });
    record.meta.unread = true;
    const out = maskForSync(record, false);
    expect(out?.masked).toBe(true);
    expect(out?.record.meta.title).toBe('About [TOKEN_1]');
    // The copy says "read" in so many words, so an unread mark on the other device is cleared.
    expect(out?.record.meta).toHaveProperty('unread', false);
    expect(out?.record.snapshot.displayHistory[0].content).toBe('[TOKEN_1] and  [TOKEN_1] met Tamsinella');
    expect(out?.record.snapshot.mappings).toEqual([]);
  });

  it('matches across any whitespace run and after NFKC', () => {
    const record = chat({ mode: 'protected', messages: [['user', 'Ｔａｍｓｉｎ\u00a0 Quellby']], mappings: [tamsin] });
    expect(maskForSync(record, false)?.record.snapshot.wireHistory[0].content).toBe('[TOKEN_1]');
  });

  it('keeps a chat in which a real value would still match after masking', () => {
    // "ab" becomes "[TOKEN_1]", in which the other value "TOKEN" then stands between non-letters.
    const record = chat({
      mode: 'protected',
      messages: [['user', 'ab']],
      mappings: [
        { original: 'TOKEN', placeholder: '[TOKEN_2]', type: 'ORGANIZATION' },
        { original: 'ab', placeholder: '[TOKEN_1]', type: 'EMAIL' },
      ],
    });
    expect(maskForSync(record, false)).toBeNull();
  });

  it.each([
    ['a Direct chat, even with mappings', chat({ mappings: [tamsin] }), false, false],
    ['a Kloak chat without mappings', chat({ mode: 'protected' }), false, false],
    ['a read-only chat', chat({ mode: 'protected', mappings: [tamsin] }), true, true],
  ])('sends %s with empty mappings', (_, record, force, masked) => {
    const out = maskForSync(record, force);
    expect(out?.masked).toBe(masked);
    expect(out?.record.snapshot.mappings).toEqual([]);
  });

  it('refuses an invalid record', () => {
    expect(maskForSync({ version: 2 } as never, false)).toBeNull();
  });
});

describe('contentMark', () => {
  it('ignores updatedAt and unread, and the key order', async () => {
    const a = chat();
    const b = structuredClone(a);
    b.meta.updatedAt = '2027-01-01T00:00:00.000Z';
    b.meta.unread = true;
    const reordered = JSON.parse(JSON.stringify({ snapshot: a.snapshot, meta: a.meta, version: 1 }));
    const mark = (r: typeof a) => contentMark(webPrims(), { record: r, masked: false });
    expect(await mark(b)).toBe(await mark(a));
    expect(await mark(reordered)).toBe(await mark(a));
    b.meta.title = 'Other';
    expect(await mark(b)).not.toBe(await mark(a));
  });
});

describe('fitsPlaceholderTemplate', () => {
  it.each([
    ['Hello [TOKEN_1] there', 'Hello Tamsin there', true],
    ['Hello [TOKEN_1] there', 'Hello  there', false],
    ['Hello [TOKEN_1] there', 'Goodbye Tamsin there', false],
    ['[TOKEN_1]', 'x', true],
    ['[TOKEN_1]', 'x'.repeat(64), true],
    ['[TOKEN_1]', 'x'.repeat(65), false],
    ['[TOKEN_1]', 'a b c d', true],
    ['[TOKEN_1]', 'a b c d e', false],
    ['[TOKEN_1]', '', false],
    ['same', 'same', true],
    ['plain', 'other', false],
    ['[TOKEN_1] and [TOKEN_2]', 'A and B', true],
    ['[TOKEN_1] and [TOKEN_2]', 'A and ', false],
  ])('%j fits %j: %s', (template, text, fits) => {
    expect(fitsPlaceholderTemplate(template, text)).toBe(fits);
  });
});

describe('times', () => {
  it('compares instants, not texts', () => {
    // As text "12:00+02:00" sorts after "11:00Z", though it is an hour earlier.
    expect(isLaterTime('2026-01-01T12:00:00+02:00', '2026-01-01T11:00:00Z')).toBe(false);
    expect(isLaterTime('2026-01-01T11:00:01Z', '2026-01-01T12:00:00+02:00')).toBe(true);
    expect(isLaterTime('not a time', '2026-01-01T11:00:00Z')).toBe(false);
    expect(laterTime('2026-01-01T12:00:00+02:00', '2026-01-01T11:00:00Z')).toBe('2026-01-01T11:00:00Z');
    expect(laterTime('garbage', undefined)).toBeUndefined();
  });

  it('lets an older copy with an offset time not win', () => {
    const local = chat({ messages: [['user', 'a']], updatedAt: '2026-01-01T11:00:00Z' });
    const incoming = chat({ id: local.meta.id, messages: [['user', 'b']], updatedAt: '2026-01-01T12:00:00+02:00' });
    expect(decideChatMerge(local, incoming, false)).toBe('ignore');
    incoming.meta.updatedAt = 'yesterday';
    expect(decideChatMerge(local, incoming, false)).toBe('ignore');
  });
});

describe('decideChatMerge', () => {
  const base = chat({
    messages: [
      ['user', 'a'],
      ['assistant', 'b'],
    ],
  });
  const later = (change: (r: typeof base) => void) => {
    const r = structuredClone(base);
    r.meta.updatedAt = '2026-02-01T00:00:00.000Z';
    change(r);
    return r;
  };
  it.each([
    ['no local chat', null, base, 'replace'],
    ['one message more', base, later((r) => r.snapshot.displayHistory.push({ role: 'user', content: 'c' })), 'replace'],
    ['only the favourite on a newer copy', base, later((r) => void (r.meta.favorite = true)), 'meta'],
    ['the same copy', base, structuredClone(base), 'ignore'],
    ['a shorter, older copy', later(() => undefined), base, 'ignore'],
    ['a diverged newer copy', base, later((r) => void (r.snapshot.displayHistory[1].content = 'z')), 'replace'],
    [
      'a diverged older copy',
      later(() => undefined),
      (() => {
        const r = structuredClone(base);
        r.snapshot.displayHistory[1].content = 'z';
        return r;
      })(),
      'ignore',
    ],
  ] as const)('%s → %s', (_, local, incoming, decision) => {
    expect(decideChatMerge(local as never, incoming as never, false)).toBe(decision);
  });

  it('keeps a local Kloak chat with originals against its own masked copy', () => {
    const local = chat({ mode: 'protected', title: 'About Tamsin', mappings: [tamsin] });
    const copy = maskForSync(local, false)!.record;
    copy.meta.updatedAt = '2026-03-01T00:00:00.000Z';
    expect(decideChatMerge(local, copy, true)).toBe('ignore');
    copy.meta.favorite = true;
    expect(decideChatMerge(local, copy, true)).toBe('meta');
    expect(mergeChatMeta(local, copy).meta.title).toBe('About Tamsin');
  });
});

describe('written and masked copies', () => {
  const written = chat({
    title: 'Tamsin',
    messages: [
      ['user', 'Hello Tamsin there'],
      ['assistant', 'ok'],
    ],
  });
  const masked = chat({ id: written.meta.id, title: '[TOKEN_1]', messages: [['user', 'Hello [TOKEN_1] there']] });

  it('sees the placeholders a masked copy brings', () => {
    expect(introducesPlaceholders(written, masked)).toBe(true);
    expect(introducesPlaceholders(masked, written)).toBe(false);
  });

  it('finds no conflict where the written copy fits the masked one', () => {
    expect(historiesConflict(masked, written)).toBe(false);
    expect(historiesConflict(masked, chat({ messages: [['user', 'Bye Tamsin there']] }))).toBe(true);
  });

  it('merges a written copy over a masked one, keeping the masked messages beyond it', () => {
    const longer = structuredClone(masked);
    longer.snapshot.displayHistory.push({ role: 'assistant', content: 'a' }, { role: 'user', content: 'b' });
    longer.snapshot.wireHistory.push({ role: 'assistant', content: 'a' }, { role: 'user', content: 'b' });
    const merged = mergeWrittenCopy(longer, written);
    expect(merged.meta.title).toBe('Tamsin');
    expect(merged.snapshot.displayHistory.map((m) => m.content)).toEqual(['Hello Tamsin there', 'ok', 'b']);
  });
});

describe('maskProjectForSync', () => {
  const project = (fields: Partial<ProjectRecord>): ProjectRecord => ({
    version: 1,
    id: 'p'.repeat(32).replace(/p/g, 'a'),
    name: 'For Tamsin',
    mode: 'protected',
    instructions: 'Write to Tamsin Quellby, see [TOKEN_7]',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-02T00:00:00.000Z',
    memory: 'project',
    vault: [{ ...tamsin, placeholder: '[TOKEN_7]', rehydratable: true, confidence: 1 }],
    vaultAt: '2026-01-02T00:00:00.000Z',
    ...fields,
  });

  it('renumbers the placeholders and masks name and instructions', () => {
    const out = maskProjectForSync(project({}));
    expect(out).toMatchObject({
      name: 'For [PROJECT_1]',
      instructions: 'Write to [PROJECT_1], see [PROJECT_1]',
      maskedCopy: true,
    });
    expect(out).not.toHaveProperty('vault');
  });

  it('holds a project whose mapping table changed after its last edit', () => {
    expect(maskProjectForSync(project({ vaultAt: '2026-01-03T00:00:00.000Z' }))).toBeNull();
  });

  it('sends a Direct project as it is', () => {
    expect(maskProjectForSync(project({ mode: 'open_research', vaultAt: undefined }))?.name).toBe('For Tamsin');
  });
});

it('lists the longest value first and drops short ones', () => {
  const list = replacementList([tamsin, { original: ' X ', placeholder: '[TOKEN_2]', type: 'EMAIL' }]);
  expect(list.map((r) => r.value)).toEqual(['Tamsin Quellby', 'Tamsin']);
});
