import { describe, expect, it } from 'vitest';
import { zipSync } from 'fflate';
import { IMPORT_LIMITS, readImportFiles, type ImportLimits, type InputFile } from './import_reader';
import { importMessageHandler, type FromWorker, type ImportPreview } from './import_worker';
import { chatgptConversation, claudeConversation, memoryFile, zipOf } from './testing/import_fixtures';

const small: ImportLimits = {
  ...IMPORT_LIMITS,
  sliceBytes: 4096,
  feedBytes: 512,
  ratioFloorBytes: 64 * 1024,
  ratio: 200,
};

async function read(files: InputFile[], limits: ImportLimits = small) {
  const elements: string[] = [];
  const summary = await readImportFiles(
    files,
    { element: async (t) => void elements.push(t), tooLarge: () => undefined, notObject: () => undefined },
    limits,
  );
  return { elements, summary };
}

async function preview(files: InputFile[], limits: ImportLimits = small): Promise<ImportPreview> {
  return new Promise((resolve, reject) => {
    const handle = importMessageHandler(
      (message: FromWorker) => {
        if (message.t === 'preview') resolve(message.preview);
        else if (message.t === 'failed') reject(new Error('failed'));
      },
      { limits },
    );
    handle({ t: 'preview', id: 1, files, existing: [] });
  });
}

const conversations = [
  chatgptConversation('g1', 'Naïve “quotes”', [
    { role: 'user', text: 'She wrote "a \\ b" and [ { ] } — 漢字 🌱' },
    { role: 'assistant', text: 'Noted.' },
  ]),
  claudeConversation('c1', 'Zürich', [{ sender: 'human', text: 'Grüße 🙂' }]),
];
const json = JSON.stringify(conversations);

describe('reading export files', () => {
  it('gives the same elements whatever the slice size cuts through', async () => {
    const expected = conversations.map((c) => JSON.stringify(c));
    for (let slice = 1; slice <= 17; slice += 1) {
      const { elements } = await read([memoryFile('conversations.json', json)], { ...small, sliceBytes: slice });
      expect(elements, `slices of ${slice} bytes`).toEqual(expected);
    }
  });

  it('streams a conversations file out of a ZIP fed a little at a time, counting what it skips', async () => {
    const archive = zipOf({
      'conversations.json': json,
      'photo.png': new Uint8Array(10),
      'file-abc123-report.pdf': new Uint8Array(10),
      'user.json': '{}',
    });
    const { elements, summary } = await read([memoryFile('export.zip', archive)], { ...small, feedBytes: 7 });
    expect(elements.map((e) => JSON.parse(e).id ?? JSON.parse(e).uuid)).toEqual(['g1', 'c1']);
    expect(summary).toMatchObject({ pictures: 1, files: 1, brokenZip: false });
  });

  it('reads projects and memories beside the conversations', async () => {
    const archive = zipOf({
      'conversations.json': json,
      'projects.json': JSON.stringify([
        { uuid: 'p1', name: 'Garden', docs: [{ filename: 'plan.md', content: 'beans' }] },
      ]),
      'memories.json': JSON.stringify([
        {
          conversations_memory: '* Likes beans\n# Heading\n- Likes beans\nab',
          project_memories: { p1: '• Waters twice a week' },
        },
      ]),
    });
    const { summary } = await read([memoryFile('export.zip', archive)]);
    expect(summary.projects.map((p) => p.name)).toEqual(['Garden']);
    expect(summary.memories).toEqual(['Likes beans', 'Waters twice a week']);
  });

  const bomb = zipSync({ 'conversations.json': [new Uint8Array(4 * 1024 * 1024).fill(0x20), { level: 9 }] });
  const whole = zipOf({ 'conversations.json': json.repeat(1) });
  it.each([
    { name: 'a bomb', files: [memoryFile('export.zip', bomb)], error: 'broken_zip' },
    {
      name: 'a truncated ZIP',
      files: [memoryFile('export.zip', whole.slice(0, Math.floor(whole.length * 0.6)))],
      error: 'broken_zip',
    },
    {
      name: 'a ZIP cut after its entries',
      files: [memoryFile('export.zip', whole.slice(0, whole.length - 30))],
      error: 'broken_zip',
    },
    {
      name: 'a Claude Code session file',
      files: [memoryFile('session.jsonl', '{"sessionId":"s"}\n')],
      error: 'claude_code',
    },
    {
      name: 'Claude Code sessions in an array',
      files: [memoryFile('sessions.json', '[{"sessionId":"s"}]')],
      error: 'claude_code',
    },
    { name: 'some other JSON', files: [memoryFile('notes.json', '{"notes":[1,2]}')], error: 'not_export' },
    { name: 'a text file', files: [memoryFile('notes.txt', 'hello')], error: 'not_export' },
    {
      name: 'only the manifest of a multi-part export',
      files: [memoryFile('manifest.json', '{"parts":["conversations-1.zip","conversations-2.zip"]}')],
      error: 'missing_parts',
    },
  ])('$name gives "$error"', async ({ files, error }) => {
    const result = await preview(files);
    expect(result.error).toBe(error);
    expect(result.chats).toBe(0);
  });

  it('an export whose only chat passes the size of one chat says so, not that it is no export', async () => {
    const result = await preview([memoryFile('conversations.json', json)], { ...small, elementChars: 40 });
    expect(result).toMatchObject({ error: 'too_large', chats: 0, skipped: { tooLarge: 2 } });
  });

  it('an entry over the size limit stops the archive even at a low ratio', async () => {
    const archive = zipOf({ 'conversations.json': json }, 0);
    const result = await preview([memoryFile('export.zip', archive)], { ...small, entryBytes: 100 });
    expect(result.error).toBe('broken_zip');
  });
});
