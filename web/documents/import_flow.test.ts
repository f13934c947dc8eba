import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import { listChats, loadChat, saveChat, type ChatStores } from '../chat/chat_store';
import { restoreConversation } from '../chat/record';
import { ProjectStore } from '../chat/projects';
import { createLocalSeal } from '../store/local_seal';
import { MemoryStorage } from '../store/testing/memory_storage';
import { createSealingVault } from '../store/testing/sealing_vault';
import { isWellFormedText } from '../lib/testing/well_formed';
import { ARTIFACT_LOST_LINE } from './import_clean';
import {
  loadImportState,
  previewImport,
  removeImportBatch,
  runImport,
  storeImportDeps,
  type ImportDeps,
} from './import_client';
import { importChatId } from './import_place';
import type { InputFile } from './import_reader';
import { addChatgptNode, chatgptConversation, claudeConversation, memoryFile, zipOf } from './testing/import_fixtures';

function setup(): { stores: ChatStores; deps: ImportDeps } {
  const stores: ChatStores = {
    local: new MemoryStorage(),
    session: new MemoryStorage(),
    seal: createLocalSeal(createSealingVault()),
    chats: new IDBFactory(),
    locks: { request: (_name, _options, job) => job() },
    prepareRecord: null,
    projects: null,
  };
  return { stores, deps: storeImportDeps(stores) };
}

const exportFile = (elements: unknown[], name = 'conversations.json') => memoryFile(name, JSON.stringify(elements));

async function importAll(
  deps: ImportDeps,
  files: InputFile[],
  mode: 'direct' | 'kloak' = 'direct',
  hardIds: 'remove' | 'keep' = 'remove',
) {
  const previewed = await previewImport(files, mode === 'kloak' ? {} : undefined, deps);
  if (!previewed) throw new Error('no preview');
  const run = runImport(
    files,
    {
      mode,
      hardIds,
      preview: previewed.preview,
      fingerprint: previewed.fingerprint,
      resume: null,
      kloak: mode === 'kloak' ? {} : undefined,
    },
    deps,
  );
  return { preview: previewed.preview, result: await run.done };
}

// What the chat screen does when the user opens an imported chat and sends a follow-up: the
// thread is restored from the record, gains the turn and its answer, and is saved.
// Saves the chat as the screen does; with no follow-up it was only opened and closed.
async function continueChat(id: string, stores: ChatStores, followUp?: string): Promise<void> {
  const record = await loadChat(id, {}, stores);
  const { vault, settings, state } = restoreConversation(record!.snapshot);
  const turn =
    followUp === undefined
      ? []
      : [
          { role: 'user' as const, content: followUp },
          { role: 'assistant' as const, content: `About ${followUp}` },
        ];
  const saved = await saveChat(
    {
      id,
      title: record!.meta.title,
      createdAt: record!.meta.createdAt,
      vault,
      settings,
      state: { wireHistory: [...state.wireHistory, ...turn], displayHistory: [...state.displayHistory, ...turn] },
      conversationMode: record!.meta.conversationMode,
      kind: 'chat',
    },
    stores,
  );
  expect(saved).toEqual({ id });
}

const gpt = (id: string, title: string, text: string, fields = {}) =>
  chatgptConversation(
    id,
    title,
    [
      { role: 'user', text },
      { role: 'assistant', text: `About ${text}` },
    ],
    fields,
  );

describe('chat-history import through the chat store', () => {
  it('a second import of the same export finds nothing new', async () => {
    const { deps, stores } = setup();
    const files = [exportFile([gpt('g1', 'Soup', 'leek soup'), gpt('g2', 'Bread', 'rye bread')])];
    const first = await importAll(deps, files);
    expect(first.result).toMatchObject({ imported: 2, already: 0, stopped: false });
    const again = await previewImport(files, undefined, deps);
    expect(again?.preview).toMatchObject({ chats: 2, alreadyImported: 2, newerCopies: 0 });
    const state = await loadImportState(deps);
    expect(state.pending).toBeNull();
    expect(state.runs).toHaveLength(1);
    const chat = await loadChat(await importChatId('chatgpt', 'g1'), {}, stores);
    expect(chat?.meta).toMatchObject({ title: 'Soup', localOnly: true, source: { from: 'chatgpt', id: 'g1' } });
    expect(chat?.snapshot.wireHistory.map((m) => m.content)).toEqual(['leek soup', 'About leek soup']);
  });

  it('a continued chat gets a newer copy; an untouched one is replaced', async () => {
    const { deps, stores } = setup();
    await importAll(deps, [exportFile([gpt('kept', 'Taxes', 'tax form'), gpt('left', 'Trip', 'train to Lyon')])]);
    const keptId = await importChatId('chatgpt', 'kept');
    await continueChat(keptId, stores, 'and the deadline?');
    const later = { update_time: 1_800_000_000 };
    const newer = [gpt('kept', 'Taxes', 'tax form', later), gpt('left', 'Trip', 'train to Lyon', later)];
    const { result } = await importAll(deps, [exportFile(newer)]);
    expect(result).toMatchObject({ imported: 2, newerCopies: 1 });
    const copy = await loadChat(
      await importChatId('chatgpt', 'kept', new Date(1_800_000_000_000).toISOString()),
      {},
      stores,
    );
    expect(copy?.meta.title).toBe('Taxes (from ChatGPT, newer)');
    const kept = await loadChat(keptId, {}, stores);
    expect(kept?.meta).toMatchObject({ title: 'Taxes', importBatch: expect.any(String), source: { id: 'kept' } });
    expect(kept?.meta.localOnly).toBeUndefined();
    expect(kept?.snapshot.displayHistory.map((m) => m.content)).toEqual([
      'tax form',
      'About tax form',
      'and the deadline?',
      'About and the deadline?',
    ]);
    const replaced = await loadChat(await importChatId('chatgpt', 'left'), {}, stores);
    expect(replaced?.meta.source?.updatedAt).toBe(new Date(1_800_000_000_000).toISOString());
  });

  it('stopping keeps what was written, and the same files continue with the rest', async () => {
    const { deps } = setup();
    const many = Array.from({ length: 120 }, (_, i) => gpt(`s${i}`, `Chat ${i}`, `question ${i}`));
    const files = [exportFile(many)];
    const previewed = await previewImport(files, undefined, deps);
    const input = {
      mode: 'direct' as const,
      hardIds: 'remove' as const,
      preview: previewed!.preview,
      fingerprint: previewed!.fingerprint,
      resume: null,
    };
    const run: ReturnType<typeof runImport> = runImport(files, { ...input, onProgress: () => run.stop() }, deps);
    const stopped = await run.done;
    expect(stopped?.stopped).toBe(true);
    expect(stopped!.imported).toBeGreaterThanOrEqual(50);
    expect(stopped!.imported).toBeLessThan(120);
    const state = await loadImportState(deps);
    expect(state.pending?.done).toHaveLength(stopped!.imported);
    expect(state.runs[0].batchId).toBe(state.pending?.batchId);
    const rest = await runImport(files, { ...input, resume: state.pending }, deps).done;
    expect(rest).toMatchObject({ imported: 120 - stopped!.imported, stopped: false });
    expect(rest!.checkpoint.batchId).toBe(state.pending?.batchId);
    expect((await deps.listChats()).length).toBe(120);
    const after = await loadImportState(deps);
    expect(after.pending).toBeNull();
    expect(after.runs.map((r) => r.imported)).toEqual([120]);
  });

  it('a checkpoint of other files is not used', async () => {
    const { deps } = setup();
    const files = [exportFile([gpt('a', 'A', 'apples')])];
    const previewed = await previewImport(files, undefined, deps);
    const wrong = {
      v: 1 as const,
      fingerprint: 'other',
      batchId: 'imp_000000000000000000000000',
      hardIds: 'keep' as const,
      total: 1,
      done: [],
      imported: 0,
      already: 0,
      removedHardIds: 0,
      startedAt: '',
    };
    const result = await runImport(
      files,
      {
        mode: 'direct',
        hardIds: 'remove',
        preview: previewed!.preview,
        fingerprint: previewed!.fingerprint,
        resume: wrong,
      },
      deps,
    ).done;
    expect(result?.checkpoint.batchId).not.toBe(wrong.batchId);
  });

  it('removing a batch deletes its untouched chats and keeps continued ones', async () => {
    const { deps, stores } = setup();
    const { result } = await importAll(deps, [exportFile([gpt('r1', 'One', 'first'), gpt('r2', 'Two', 'second')])]);
    const id = await importChatId('chatgpt', 'r1');
    await continueChat(id, stores, 'one more thing');
    await continueChat(await importChatId('chatgpt', 'r2'), stores);
    expect(await removeImportBatch(result!.checkpoint.batchId, deps)).toEqual({ removed: 1, kept: 1 });
    expect((await deps.listChats()).map((c) => c.id)).toEqual([id]);
    expect((await loadImportState(deps)).runs).toEqual([]);
  });

  it.each([
    {
      hardIds: 'remove' as const,
      text: 'Card 4111 1111 1111 1111, please.',
      kept: 'Card [card number removed], please.',
      removed: 2,
    },
    {
      hardIds: 'keep' as const,
      text: 'Card 4111 1111 1111 1111, please.',
      kept: 'Card 4111 1111 1111 1111, please.',
      removed: 0,
    },
    {
      hardIds: 'remove' as const,
      text: 'IBAN GB82 WEST 1234 5698 7654 32 here',
      kept: 'IBAN [IBAN removed] here',
      removed: 2,
    },
  ])('Direct with card numbers to $hardIds', async ({ hardIds, text, kept, removed }) => {
    const { deps, stores } = setup();
    const { preview, result } = await importAll(deps, [exportFile([gpt('c1', 'Card', text)])], 'direct', hardIds);
    // The fixture's answer repeats the ask, so each number is found twice.
    expect(preview.hardIds).toBe(2);
    expect(result?.removedHardIds).toBe(removed);
    const chat = await loadChat(await importChatId('chatgpt', 'c1'), {}, stores);
    expect(chat?.snapshot.wireHistory[0].content).toBe(kept);
  });

  it('a Kloak import stores placeholders, never the originals', async () => {
    const { deps, stores } = setup();
    const text = 'Write to tamsin.vale@example.org about card 4111 1111 1111 1111.';
    const { result } = await importAll(deps, [exportFile([gpt('k1', 'Mail tamsin.vale@example.org', text)])], 'kloak');
    expect(result).toMatchObject({ imported: 1, failed: 0 });
    const chat = await loadChat(await importChatId('chatgpt', 'k1'), {}, stores);
    expect(chat?.meta.conversationMode).toBe('protected');
    const stored = JSON.stringify(chat?.snapshot.wireHistory) + chat!.meta.title;
    expect(stored).not.toContain('tamsin.vale@example.org');
    expect(stored).not.toContain('4111');
    expect(stored).toMatch(/\[TOKEN_\d+\]/);
  });

  it('a lone surrogate in a source text still seals, and long titles end on a whole code point', async () => {
    const { deps, stores } = setup();
    const raw = `[{"id":"u1","title":"${'t'.repeat(70)}🌱🌱","create_time":1,"update_time":2,"current_node":"b","mapping":{"a":{"id":"a","children":["b"],"message":{"author":{"role":"user"},"content":{"content_type":"text","parts":["half \\ud83d here"]}}},"b":{"id":"b","parent":"a","children":[],"message":{"author":{"role":"assistant"},"content":{"content_type":"text","parts":["ok"]}}}}}]`;
    const { result } = await importAll(deps, [memoryFile('conversations.json', raw)]);
    expect(result?.imported).toBe(1);
    const chat = await loadChat(await importChatId('chatgpt', 'u1'), {}, stores);
    expect(chat?.snapshot.wireHistory[0].content).toBe('half \uFFFD here');
    expect(chat?.meta.title).toBe(`${'t'.repeat(70)}…`);
    expect(isWellFormedText(chat!.meta.title)).toBe(true);
  });
});

describe('what the preview reports', () => {
  it('names the missing part of a multi-part export', async () => {
    const { deps } = setup();
    const manifest = JSON.stringify({ parts: ['conversations-1.zip', 'conversations-2.zip', 'conversations-3.zip'] });
    const part = (n: number) =>
      memoryFile(
        `conversations-${n}.zip`,
        zipOf({
          'manifest.json': manifest,
          'conversations.json': JSON.stringify([
            claudeConversation(`c${n}`, `Part ${n}`, [{ sender: 'human', text: `hello ${n}` }]),
          ]),
        }),
      );
    const previewed = await previewImport([part(1), part(3)], undefined, deps);
    expect(previewed?.preview).toMatchObject({ chats: 2, missingParts: ['conversations-2.zip'], expectedParts: 3 });
    expect(previewed?.preview.error).toBeUndefined();
  });

  it('imports only the branch of the current node', async () => {
    const { deps, stores } = setup();
    const conversation = chatgptConversation('e1', 'Edited', [
      { role: 'user', text: 'first ask', at: 100 },
      { role: 'assistant', text: 'first answer', at: 101 },
    ]);
    addChatgptNode(conversation, 'root', 'edit', 'user', 'edited ask', 200);
    addChatgptNode(conversation, 'edit', 'edit-a', 'assistant', 'edited answer', 201);
    // The current node is the older branch, although the edit is newer.
    await importAll(deps, [exportFile([conversation])]);
    const chat = await loadChat(await importChatId('chatgpt', 'e1'), {}, stores);
    expect(chat?.snapshot.wireHistory.map((m) => m.content)).toEqual(['first ask', 'first answer']);
  });

  it('follows the newest branch when the current node is unknown', async () => {
    const { deps, stores } = setup();
    const conversation = chatgptConversation(
      'e2',
      'Edited',
      [
        { role: 'user', text: 'first ask', at: 100 },
        { role: 'assistant', text: 'first answer', at: 101 },
      ],
      { current_node: 'gone' },
    );
    addChatgptNode(conversation, 'root', 'edit', 'user', 'edited ask', 200);
    addChatgptNode(conversation, 'edit', 'edit-a', 'assistant', 'edited answer', 201);
    await importAll(deps, [exportFile([conversation])]);
    const chat = await loadChat(await importChatId('chatgpt', 'e2'), {}, stores);
    expect(chat?.snapshot.wireHistory.map((m) => m.content)).toEqual(['edited ask', 'edited answer']);
  });

  it('a Claude artifact updated with text it does not hold is lost', async () => {
    const { deps, stores } = setup();
    const tool = (input: object) => ({ type: 'tool_use', name: 'artifacts', input });
    const conversation = claudeConversation('a1', 'Artifact', [
      { sender: 'human', text: 'make a page' },
      {
        sender: 'assistant',
        content: [
          { type: 'text', text: 'Here:' },
          tool({ id: 'p', command: 'create', type: 'text/html', content: '<p>hi</p>' }),
        ],
      },
      { sender: 'human', text: 'change it' },
      {
        sender: 'assistant',
        content: [tool({ id: 'p', command: 'update', old_str: '<p>bye</p>', new_str: '<p>x</p>' })],
      },
    ]);
    const { preview } = await importAll(deps, [exportFile([conversation])]);
    expect(preview.artifactsLost).toBe(1);
    const chat = await loadChat(await importChatId('claude', 'a1'), {}, stores);
    expect(chat?.snapshot.wireHistory.map((m) => m.content)).toEqual([
      'make a page',
      'Here:\n\n```html\n<p>hi</p>\n```',
      'change it',
      ARTIFACT_LOST_LINE,
    ]);
  });

  it('counts unreadable elements as skipped and still imports the rest', async () => {
    const { deps } = setup();
    const raw = `[{"id":"x","mapping":{}}, {"broken": }, 7, {"uuid":"c","chat_messages":[]}, ${JSON.stringify(gpt('ok', 'Fine', 'fine'))}]`;
    const previewed = await previewImport([memoryFile('conversations.json', raw)], undefined, deps);
    expect(previewed?.preview).toMatchObject({ chats: 1, skipped: { empty: 2, malformed: 2, tooLarge: 0 } });
  });
});

describe("the export's projects", () => {
  const projectsFile = (projects: unknown[]) => memoryFile('projects.json', JSON.stringify(projects));
  const garden = { uuid: 'g-p-garden', name: '  Garden   plans ', prompt_template: 'Answer as a gardener.', docs: [] };
  const unnamed = { uuid: 'p-unnamed', name: '', prompt_template: 'Nothing to call it.' };

  it.each([
    ['direct', 'open_research'],
    ['kloak', 'protected'],
  ] as const)('a %s import makes each named project once and moves its chats in', async (mode, projectMode) => {
    const { deps, stores } = setup();
    const projects = new ProjectStore({ stores });
    const withProjects = { ...deps, projects };
    const files = [
      exportFile([
        gpt('in-garden', 'Roses', 'pruning roses', { gizmo_id: 'g-p-garden' }),
        gpt('elsewhere', 'Bread', 'rye bread', { gizmo_id: 'g-p-nofile' }),
      ]),
      projectsFile([garden, unnamed]),
    ];
    const first = await importAll(withProjects, files, mode);
    expect(first.preview.projects).toBe(2);
    expect(projects.all().map((p) => [p.name, p.mode, p.origin, p.importedFrom, p.instructions])).toEqual([
      ['Garden plans', projectMode, 'import', 'chatgpt', 'Answer as a gardener.'],
    ]);
    const gardenId = projects.all()[0].id;
    const members = projects.view().members;
    expect(members[await importChatId('chatgpt', 'in-garden')]?.project).toBe(gardenId);
    expect(members[await importChatId('chatgpt', 'elsewhere')]).toBeUndefined();
    expect((await loadImportState(deps)).runs[0].projects).toBe(1);

    // The same export again: nothing new, and no second project.
    await importAll(withProjects, files, mode);
    expect(projects.all()).toHaveLength(1);
    expect((await listChats(stores)).length).toBe(2);
  });

  it('without a project store the projects are only counted', async () => {
    const { deps } = setup();
    const { result } = await importAll(deps, [exportFile([gpt('g1', 'Soup', 'leek soup')]), projectsFile([garden])]);
    expect(result?.imported).toBe(1);
    expect((await loadImportState(deps)).runs[0].projects).toBe(0);
  });
});
