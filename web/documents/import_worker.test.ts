import { describe, expect, it } from 'vitest';
import type { ChatMeta } from '../chat/chat_records';
import { importChatId } from './import_place';
import { importMessageHandler, SLICE_MS, type FromWorker, type ImportPreview } from './import_worker';
import { chatgptConversation, memoryFile } from './testing/import_fixtures';

// 130 chats with digits in every one and a card number in every tenth, the first five again at
// the end; against a chat list where five are already imported, three were continued (a newer
// copy) and two are untouched older copies (replaced).
const updatedAt = new Date(1_700_000_002_000).toISOString();
const older = new Date(1_600_000_000_000).toISOString();
const ask = (i: number) => (i % 10 === 0 ? `Card 4111 1111 1111 1111 for order ${i}` : `Order ${i} of 3 boxes`);
const chats = Array.from({ length: 130 }, (_, i) =>
  chatgptConversation(`w${i}`, `Order ${i}`, [
    { role: 'user', text: ask(i) },
    { role: 'assistant', text: `Noted ${i}.` },
  ]),
);
const files = () => [memoryFile('conversations.json', JSON.stringify([...chats, ...chats.slice(0, 5)]))];
const already = [10, 11, 12, 13, 14];
const continued = [20, 21, 22];
const untouched = [30, 31];

async function chatList(): Promise<ChatMeta[]> {
  const entry = async (i: number, at: string, localOnly: boolean): Promise<ChatMeta> => ({
    id: await importChatId('chatgpt', `w${i}`),
    title: `Order ${i}`,
    createdAt: older,
    updatedAt: older,
    conversationMode: 'open_research',
    kind: 'chat',
    source: { from: 'chatgpt', id: `w${i}`, updatedAt: at },
    ...(localOnly ? { localOnly: true as const } : {}),
  });
  return Promise.all([
    ...already.map((i) => entry(i, updatedAt, true)),
    ...continued.map((i) => entry(i, older, false)),
    ...untouched.map((i) => entry(i, older, true)),
  ]);
}

// The clock decides where the slices end: never, after every conversation, or every few.
const ticking = (step: number) => () => {
  let t = 0;
  return () => (t += step);
};
const clocks: Array<[string, () => () => number]> = [
  ['one slice', ticking(0)],
  ['a slice per conversation', ticking(SLICE_MS)],
  ['slices of a few', ticking(3)],
];

function preview(clock: () => number, existing: ChatMeta[]): Promise<ImportPreview> {
  return new Promise((resolve, reject) => {
    const handle = importMessageHandler(
      (m) => (m.t === 'preview' ? resolve(m.preview) : m.t === 'failed' && reject(new Error('failed'))),
      { clock },
    );
    handle({ t: 'preview', id: 1, files: files(), existing });
  });
}

function run(clock: () => number, existing: ChatMeta[]) {
  const written: string[] = [];
  const progress: number[] = [];
  return new Promise<{ written: string[]; progress: number[]; result: Extract<FromWorker, { t: 'done' }>['result'] }>(
    (resolve, reject) => {
      const handle = importMessageHandler(
        (m) => {
          if (m.t === 'write') {
            const ids = m.records.map((r) => r.meta.id);
            written.push(...ids);
            queueMicrotask(() => handle({ t: 'written', seq: m.seq, written: ids, failed: 0 }));
          } else if (m.t === 'progress') progress.push(m.done);
          else if (m.t === 'done') resolve({ written, progress, result: m.result });
          else if (m.t === 'failed') reject(new Error('failed'));
        },
        { clock, now: () => new Date(0) },
      );
      handle({
        t: 'run',
        id: 1,
        files: files(),
        existing,
        options: {
          mode: 'direct',
          hardIds: 'remove',
          batchId: 'imp_000000000000000000000000',
          total: 125,
          fingerprint: '',
        },
        resume: null,
      });
    },
  );
}

describe('slices of the import worker', () => {
  it('a preview counts the same however it is sliced', async () => {
    const existing = await chatList();
    const previews = await Promise.all(clocks.map(([, clock]) => preview(clock(), existing)));
    expect(previews[0]).toMatchObject({ chats: 135, alreadyImported: 5, newerCopies: 3, hardIds: 14 });
    for (const p of previews.slice(1)) expect(p).toEqual(previews[0]);
  });

  it.each(clocks)('a run in %s writes the same ids and keeps posting progress', async (_name, clock) => {
    const expected = await Promise.all(
      chats
        .map((_, i) => i)
        .filter((i) => !already.includes(i))
        .map((i) => importChatId('chatgpt', `w${i}`, continued.includes(i) ? updatedAt : undefined)),
    );
    const { written, progress, result } = await run(clock(), await chatList());
    expect(written).toEqual(expected);
    expect(progress).toEqual([50, 100, 125]);
    expect(result).toMatchObject({ imported: 125, already: 5, newerCopies: 3, removedHardIds: 12, failed: 0 });
  });
});
