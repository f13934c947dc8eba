import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings } from '../kloak/index';
import {
  buildChatRecord,
  deriveTitle,
  documentTitle,
  normalizeChatRecord,
  parseChatIndex,
  type ChatMeta,
} from './chat_records';
import type { ChatMessage } from './thread';

const ID = '3f2b8c1e-4d5a-4b6c-9d7e-0123456789ab';
const OTHER = '3f2b8c1e-4d5a-4b6c-9d7e-0123456789ac';
const PICTURE = `orvane-made-${'ab'.repeat(16)}.png`;

const snapshot = (fields: Record<string, unknown> = {}) => ({
  v: 1,
  conversationId: 'conv-1',
  mappings: [],
  wireHistory: [],
  displayHistory: [],
  viewMode: 'protected',
  extraNonRehydratable: [],
  conversationMode: 'open_research',
  ...fields,
});

const meta = (fields: Record<string, unknown> = {}) => ({
  id: ID,
  title: 'Trip to Lisbon',
  createdAt: '2025-05-01T10:00:00.000Z',
  updatedAt: '2025-05-01T10:00:00.000Z',
  conversationMode: 'open_research',
  ...fields,
});

const record = (metaFields: Record<string, unknown> = {}, snap: unknown = snapshot()) => ({
  version: 1,
  meta: meta(metaFields),
  snapshot: snap,
});

describe('normalizeChatRecord', () => {
  it.each([
    ['a meta id that is not a UUID', record({ id: 'chat-1' })],
    ['a UUID of version 0', record({ id: '3f2b8c1e-4d5a-0b6c-9d7e-0123456789ab' })],
    ['a missing title', record({ title: undefined })],
    ['an unknown mode', record({ conversationMode: 'private' })],
    ['a missing snapshot', { version: 1, meta: meta() }],
    ['a snapshot that is no conversation', record({}, { v: 2 })],
    ['version 2', { ...record(), version: 2 }],
    ['a text', 'x'],
  ])('rejects %s', (_name, value) => {
    expect(normalizeChatRecord(value)).toBeUndefined();
  });

  it.each<[string, Record<string, unknown>, Partial<ChatMeta> | 'absent']>([
    ['a Kloak chat loses its picture', { conversationMode: 'protected', picture: PICTURE }, { picture: undefined }],
    ['a Direct chat keeps a valid picture', { picture: PICTURE }, { picture: PICTURE }],
    ['a picture name of the wrong form', { picture: 'orvane-made-ab.png' }, { picture: undefined }],
    ['an old Protected title', { title: 'Protected · 12 May 2025' }, { title: 'Kloak · 12 May 2025' }],
    ['an old Open title', { title: 'Open · 5/12/25' }, { title: 'Direct · 5/12/25' }],
    ['an old title without a digit', { title: 'Open · my plans' }, { title: 'Open · my plans' }],
    [
      'an old title too long',
      { title: 'Protected · 12 May 2025 and more words' },
      { title: 'Protected · 12 May 2025 and more words' },
    ],
    ['kind other than deep_review', { kind: 'pdf' }, { kind: 'chat' }],
    ['unread not exactly true', { unread: 'yes', favorite: 1 }, { unread: undefined, favorite: undefined }],
    [
      'a last-message time longer than 40',
      { lastMessageAt: `2025-05-01T10:00:00.000Z${' '.repeat(20)}` },
      { lastMessageAt: undefined },
    ],
    ['an import batch too short', { importBatch: 'abc' }, { importBatch: undefined }],
    ['useForMemory without a source', { useForMemory: true }, { useForMemory: undefined }],
    [
      'an imported Direct chat for memory',
      { source: { from: 'claude', id: '  c  1 ', updatedAt: 'x' }, useForMemory: true, importBatch: 'batch_0001' },
      { source: { from: 'claude', id: 'c 1', updatedAt: 'x' }, useForMemory: true, importBatch: 'batch_0001' },
    ],
    [
      'useForMemory on a Kloak import',
      { conversationMode: 'protected', source: { from: 'chatgpt', id: 'c1', updatedAt: '' }, useForMemory: true },
      { useForMemory: undefined },
    ],
    ['a source of another service', { source: { from: 'bard', id: 'c1' } }, { source: undefined }],
  ])('%s', (_name, fields, expected) => {
    const normal = normalizeChatRecord(record(fields));
    expect(normal).toBeDefined();
    for (const [key, value] of Object.entries(expected)) {
      if (value === undefined) expect(normal!.meta).not.toHaveProperty(key);
      else expect(normal!.meta).toHaveProperty(key, value);
    }
  });

  it('gives the snapshot the meta’s mode and id and drops old grants', () => {
    const normal = normalizeChatRecord(
      record(
        { conversationMode: 'protected' },
        snapshot({ conversationMode: 'open_research', bookmarkId: OTHER, grant: 'g', privacyOff: true }),
      ),
    );
    expect(normal!.snapshot.conversationMode).toBe('protected');
    expect(normal!.snapshot.bookmarkId).toBe(ID);
    expect(normal!.snapshot).not.toHaveProperty('grant');
    expect(normal!.snapshot).not.toHaveProperty('privacyOff');
  });
});

describe('parseChatIndex', () => {
  const value = { v: 1, ids: [ID, 'not-a-uuid', ID, OTHER], metas: { [ID]: meta(), [OTHER]: meta() } };

  it('keeps valid ids once and metas only under their own id', async () => {
    const index = await parseChatIndex(value);
    expect(index!.ids).toEqual([ID, OTHER]);
    expect(Object.keys(index!.metas)).toEqual([ID]);
  });

  it('reads the same in slices, giving a turn whenever one is due', async () => {
    let turns = 0;
    const slices = { due: () => true, next: async () => void (turns += 1) };
    expect(await parseChatIndex(value, slices)).toEqual(await parseChatIndex(value));
    expect(turns).toBe(value.ids.length);
  });

  it.each([{ v: 2, ids: [] }, { v: 1 }, null])('refuses %j', async (value) => {
    expect(await parseChatIndex(value)).toBeUndefined();
  });
});

describe('buildChatRecord', () => {
  const made = (name: string) => `Here it is ![Photo](orvane-made:${name})`;
  const build = (displayHistory: ChatMessage[], fields: Record<string, unknown> = {}) =>
    buildChatRecord({
      id: ID,
      title: 'T',
      createdAt: '2025-05-01T10:00:00.000Z',
      updatedAt: '2025-05-01T10:00:00.000Z',
      vault: new PlaceholderVault('conv-1'),
      settings: defaultViewSettings,
      state: { wireHistory: displayHistory, displayHistory },
      ...fields,
    });

  it('takes the last made picture of the last assistant message that has one', () => {
    const first = `orvane-made-${'01'.repeat(16)}.png`;
    const second = `orvane-made-${'02'.repeat(16)}.jpg`;
    const history: ChatMessage[] = [
      { role: 'user', content: 'Draw a cat' },
      { role: 'assistant', content: `${made(first)} ${made(second)} ${made('orvane-made-zz.png')}` },
      { role: 'assistant', content: 'No picture here' },
    ];
    expect(build(history)!.meta.picture).toBe(second);
    expect(build(history, { conversationMode: 'protected' })!.meta.picture).toBeUndefined();
    expect(build(history)!.snapshot.bookmarkId).toBe(ID);
  });

  it('gives nothing for an id that is not a UUID', () => {
    expect(build([], { id: 'web-1700000000000' })).toBeUndefined();
  });
});

describe('deriveTitle', () => {
  // Local noon, so the dated titles read 12 May in every zone.
  const now = new Date(2025, 4, 12, 12, 0);
  const user = (content: string): ChatMessage => ({ role: 'user', content });
  const lease = 'LEASE AGREEMENT\nThis lease is made between the parties below.';

  it.each<[string, ChatMessage[], Record<string, unknown>, string]>([
    ['the first message', [user('  Plan a   trip\nto Porto ')], {}, 'Plan a trip to Porto'],
    ['without its attachment block', [user('What is this?\nAttached file: a.pdf\n...')], {}, 'What is this?'],
    [
      'without file markers and photo links',
      [user('[FILE:a.pdf] Check ![Photo](data:image/png;base64,AAAA) this')],
      {},
      'Check this',
    ],
    [
      'a stock request gives way to the document',
      [user('Summarize the attached document.')],
      { extractedText: lease },
      'LEASE AGREEMENT',
    ],
    [
      'a deep review of the document',
      [user('Review this document thoroughly.')],
      { extractedText: lease, deepReview: true },
      'Deep Review of LEASE AGREEMENT',
    ],
    [
      'a later message when the first is stock',
      [user('Summarize'), user('Is the deposit refundable?')],
      {},
      'Is the deposit refundable?',
    ],
    ['too short a message', [user('hi')], { mode: 'protected' }, 'Kloak · 12 May 2025'],
    ['nothing usable in Direct Chat', [], {}, 'Direct · 12 May 2025'],
    ['nothing usable in a review', [], { deepReview: true }, 'Deep Review · 12 May 2025'],
  ])('%s', (_name, history, context, title) => {
    expect(deriveTitle(history, now, { mode: 'open_research', locale: 'en-GB', ...context })).toBe(title);
  });

  it('shortens to 72 characters without splitting an emoji', () => {
    const long = `${'a'.repeat(70)}😀 and more`;
    const title = deriveTitle([user(long)], now, { mode: 'open_research' });
    expect(title).toBe(`${'a'.repeat(70)}…`);
    const exact = deriveTitle([user(`${'b'.repeat(69)}😀 tail`)], now, { mode: 'open_research' });
    expect(exact).toBe(`${'b'.repeat(69)}😀…`);
    expect(exact.length).toBe(72);
  });
});

describe('documentTitle', () => {
  it.each([
    [
      'a case caption',
      'UNITED STATES COURT OF APPEALS\nJANE ROE, Plaintiff-Appellant,\nv.\nACME CORP.,\nDefendant-Appellee.',
      'JANE ROE v. ACME CORP.',
    ],
    [
      'a caption with a role line before the second party',
      'Jane Roe\nPlaintiff\nvs.\nDefendant\nAcme Corp',
      'Jane Roe v. Acme Corp',
    ],
    ['a caption whose parties are too short', 'AB\nv.\nCD\nMemorandum of Understanding', 'Memorandum of Understanding'],
    [
      'a line with "v." as a word',
      'Page 1\nIn re Roe v. Acme, on appeal\nSomething else',
      'In re Roe v. Acme, on appeal',
    ],
    [
      'the first plain line past boilerplate',
      'Page 2\nCONFIDENTIAL\nNo. 24-1234\n1234 Main Street\n____\nRental Agreement',
      'Rental Agreement',
    ],
    [
      'not a long sentence',
      'This agreement is entered into by the parties named below.\nRental Agreement',
      'Rental Agreement',
    ],
    ['not a bare number or a file marker', '2025 12 31\n[FILE:x.pdf]\nQuarterly Report', 'Quarterly Report'],
  ])('%s', (_name, text, title) => {
    expect(documentTitle(text)).toBe(title);
  });

  it('gives nothing when no line fits, and shortens to 56', () => {
    expect(documentTitle('Page 1\nshort\n')).toBeUndefined();
    const title = documentTitle('Quarterly'.repeat(8))!;
    expect(title.length).toBe(56);
    expect(title.endsWith('…')).toBe(true);
  });
});
