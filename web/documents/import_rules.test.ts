import { describe, expect, it } from 'vitest';
import { PICTURE_LINE, cleanMessageText, fencedBlock } from './import_clean';
import { formatSpace, kloakEstimate, newBatchId, parseImportState, removableChats, spaceNeeded } from './import_client';
import { parseConversationElement, sourceTime } from './import_conversations';
import { importChatId, uuidFromDigest } from './import_place';
import { parseCheckpoint } from './import_worker';
import { Scrubber } from '../kloak/index';

describe('import rules', () => {
  it.each([
    { name: 'HTML tags, text kept', raw: '<p>Hello <b>there</b></p>', clean: 'Hello there' },
    { name: 'script blocks', raw: 'a<script>alert(1)</script>b', clean: 'ab' },
    { name: 'data-URL image', raw: '![x](data:image/png;base64,AAA)', clean: PICTURE_LINE },
    { name: 'web image', raw: '![map](https://example.org/m.png)', clean: '[map](https://example.org/m.png)' },
    { name: 'local image without alt', raw: '![](file.png)', clean: 'image' },
    { name: 'citation markers', raw: 'See\uE200cite\uE202turn0\uE201 this【4:0†source】.', clean: 'See this.' },
    { name: 'private use inside fences only', raw: '```\n<b>x</b>\uE000\n```', clean: '```\n<b>x</b>\n```' },
    {
      name: 'a fence closes only at its own kind',
      raw: '````\n```\n<i>k</i>\n````\n<i>k</i>',
      clean: '````\n```\n<i>k</i>\n````\nk',
    },
    { name: 'spacing', raw: 'a  \r\n\r\n\r\n\r\n\r\nb\0 ', clean: 'a\n\n\nb' },
  ])('cleaning: $name', ({ raw, clean }) => {
    expect(cleanMessageText(raw)).toBe(clean);
  });

  it.each([
    { code: 'x = 1', lang: 'python', fence: '```python\nx = 1\n```' },
    { code: 'a ``` b', lang: 'unknown', fence: '````\na ``` b\n````' },
    { code: 'y', lang: 'not a language!', fence: '```\ny\n```' },
  ])('fenced block of $lang', ({ code, lang, fence }) => {
    expect(fencedBlock(code, lang)).toBe(fence);
  });

  it('shapes chat ids as version-4 UUIDs with the variant digit', async () => {
    expect(uuidFromDigest('0123456789abcdef' + 'f' + '123456789abcdef0123456789abcdef0123456789abcdef')).toBe(
      '01234567-89ab-4def-b123-456789abcdef',
    );
    const id = await importChatId('chatgpt', 'abc');
    // Chats imported before keep their ids: the same digest of the same key.
    expect(id).toBe('5a237b34-d018-4974-9ceb-be3341c2fd57');
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(await importChatId('chatgpt', 'abc', '2024-01-01T00:00:00.000Z')).not.toBe(id);
    expect(await importChatId('claude', 'abc')).not.toBe(id);
  });

  it.each([
    { value: 1_700_000_000, ms: 1_700_000_000_000 },
    { value: 1_700_000_000_123, ms: 1_700_000_000_123 },
    { value: '2024-03-01T10:00:00Z', ms: Date.parse('2024-03-01T10:00:00Z') },
    { value: 'soon', ms: NaN },
  ])('source time $value', ({ value, ms }) => {
    expect(sourceTime(value)).toBe(ms);
  });

  it.each([
    { chars: 0, size: '10 MB' },
    { chars: 100_000_000, size: '544 MB' },
    { chars: 300_000_000, size: '1.6 GB' },
  ])('space for $chars characters', ({ chars, size }) => {
    expect(formatSpace(spaceNeeded(chars))).toBe(size);
  });

  it.each([
    { chars: 1000, sample: { chars: 1000, ms: 5000 }, key: 'import.estimate.underMinute', count: 0 },
    { chars: 10_000, sample: { chars: 1000, ms: 30_000 }, key: 'import.estimate.minutes', count: 5 },
    { chars: 100_000, sample: { chars: 1000, ms: 72_000 }, key: 'import.estimate.hours', count: 2 },
  ])('Kloak estimate $key', ({ chars, sample, key, count }) => {
    expect(kloakEstimate(chars, sample)).toEqual({ key, count });
  });

  it('batch ids carry 24 hexadecimal digits', () => {
    expect(newBatchId(() => new Uint8Array(12).fill(0xab))).toBe(`imp_${'ab'.repeat(12)}`);
  });

  it('reads numbers of a checkpoint that are not finite and not negative as 0', () => {
    const checkpoint = parseCheckpoint({
      v: 1,
      fingerprint: 'f',
      batchId: 'imp_x',
      total: -3,
      imported: Infinity,
      already: '2',
      done: ['a', 5],
    });
    expect(checkpoint).toMatchObject({ total: 0, imported: 0, already: 0, done: ['a'], hardIds: 'remove' });
    expect(parseCheckpoint({ v: 2, fingerprint: 'f', batchId: 'b' })).toBeNull();
  });

  it('keeps only known sources and one run per batch in the state file', () => {
    const state = parseImportState({
      v: 1,
      pending: { v: 1, fingerprint: 'f', batchId: 'imp_1', providers: ['chatgpt', 'other'] },
      runs: [
        { v: 1, batchId: 'imp_1', providers: ['claude'], at: 'x', imported: 3 },
        { v: 1, batchId: 'imp_1', providers: ['claude'], at: 'y', imported: 9 },
        'junk',
      ],
    });
    expect(state.pending?.providers).toEqual(['chatgpt']);
    expect(state.runs.map((r) => r.imported)).toEqual([3]);
  });

  it('removes only the chats of the batch not continued', () => {
    const chats = [
      { id: 'a', importBatch: 'b1', localOnly: true },
      { id: 'b', importBatch: 'b1' },
      { id: 'c', importBatch: 'b2', localOnly: true },
    ] as never[];
    expect(removableChats(chats, 'b1')).toEqual({ removable: ['a'], kept: 1 });
  });

  it.each([
    { name: 'ChatGPT without a mapping', value: { id: 'x' }, result: { skip: 'malformed' } },
    { name: 'Claude without uuid', value: { chat_messages: [] }, result: { skip: 'malformed' } },
    {
      name: 'only assistant messages',
      value: { uuid: 'u', chat_messages: [{ sender: 'assistant', text: 'hi' }] },
      result: { skip: 'empty' },
    },
    { name: 'a Claude Code session', value: { sessionId: 's' }, result: { claudeCode: true } },
  ])('element: $name', ({ value, result }) => {
    expect(parseConversationElement(JSON.stringify(value))).toEqual(result);
  });

  it('counts a user system message, drops hidden and tool-bound ones, keeps python output', () => {
    const node = (id: string, parent: string | null, message: object) => ({
      id,
      parent,
      children: [] as string[],
      message,
    });
    const mapping: Record<string, ReturnType<typeof node>> = {
      s: node('s', null, {
        author: { role: 'system' },
        metadata: { is_user_system_message: true },
        content: { content_type: 'text', parts: ['be brief'] },
      }),
      u: node('u', 's', {
        author: { role: 'user' },
        content: {
          content_type: 'text',
          parts: ['plot it', { content_type: 'image_asset_pointer', asset_pointer: 'file-service://x' }],
        },
        metadata: { attachments: [{ name: 'data.csv', mime_type: 'text/csv' }] },
      }),
      h: node('h', 'u', {
        author: { role: 'assistant' },
        metadata: { is_visually_hidden_from_conversation: true },
        content: { content_type: 'text', parts: ['hidden'] },
      }),
      c: node('c', 'h', {
        author: { role: 'assistant' },
        recipient: 'python',
        content: { content_type: 'code', language: 'python', text: 'print(2)' },
      }),
      b: node('b', 'c', {
        author: { role: 'assistant' },
        recipient: 'browser',
        content: { content_type: 'text', parts: ['search'] },
      }),
      o: node('o', 'b', {
        author: { role: 'tool', name: 'python' },
        content: { content_type: 'execution_output', text: '2' },
      }),
    };
    const order = ['s', 'u', 'h', 'c', 'b', 'o'];
    order.slice(0, -1).forEach((id, i) => mapping[id].children.push(order[i + 1]));
    const parsed = parseConversationElement(JSON.stringify({ id: 'g', mapping, current_node: 'o' }));
    if (!('conversation' in parsed)) throw new Error('not parsed');
    expect(parsed.conversation.counts).toMatchObject({ instructions: 1, pictures: 1, files: 1 });
    expect(parsed.conversation.messages).toEqual([
      { role: 'user', content: `plot it\n\n${PICTURE_LINE}\n\nAttached: data.csv (not imported)` },
      { role: 'assistant', content: '```python\nprint(2)\n```\n\n```\n2\n```' },
    ]);
  });
});

describe('a Kloak message that fails closed', () => {
  it('fails its whole conversation and gives no record to write', async () => {
    const { buildImportRecord, makeMasker } = await import('./import_records');
    const masker = makeMasker({}, undefined);
    let calls = 0;
    masker.scrubber.scrubWithDetector = async (...args) => {
      calls += 1;
      if (calls === 2) throw new Error('failed closed');
      return Scrubber.prototype.scrubWithDetector.apply(masker.scrubber, args);
    };
    const conversation = {
      provider: 'chatgpt' as const,
      sourceId: 's',
      title: 'T',
      createdAt: '2024-01-01T00:00:00.000Z',
      updatedAt: '2024-01-02T00:00:00.000Z',
      messages: [
        { role: 'user' as const, content: 'Mail ada@example.org' },
        { role: 'assistant' as const, content: 'Sure, ada@example.org' },
      ],
      counts: { pictures: 0, files: 0, unknown: 0, instructions: 0, artifactsLost: 0 },
    };
    const placement = { kind: 'new' as const, id: await importChatId('chatgpt', 's'), title: 'T' };
    const built = await buildImportRecord(conversation, placement, {
      mode: 'kloak',
      hardIds: 'keep',
      batchId: 'imp_test_batch',
      now: '2024-01-03T00:00:00.000Z',
      masker,
    });
    expect(built).toEqual({ failed: 'fail_closed' });
  });
});
