// The chat store with many kept chats: at 1,000, 10,000 and 30,000 chats, the chat screen's
// data path (the rail's first load, and the first after a start, before the index was read), listing, searching the rail, opening one chat, saving a
// message, deleting a selection of 100 from the rail and importing 2,000 more (the page's side:
// one batch write per worker batch, then the first listing after it). Each should grow at most linearly with the chats (10 times
// the chats within 12 times the time); listing is also put beside a JSON.parse of the index
// read the same way, in the same run. The import and the listings print their longest
// main-thread stall, beside the stalls of reading and of writing the index alone.
// The seal is the host's as the page meets it (bench/lib/host-seal.mjs); --test-vault seals with
// the unit tests' vault instead, and lets the fake database copy every stored text.
// Run: node bench/chats.bench.mjs [--sizes 1000,10000,30000] [--rounds 5] [--import-rounds 3] [--test-vault]
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import os from 'node:os';
import { performance, monitorEventLoopDelay } from 'node:perf_hooks';
import { createHostSeal, storeTextsAsTheyAre } from './lib/host-seal.mjs';
import { openWebModules } from './lib/web-modules.mjs';

const argument = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const sizes = argument('--sizes', '1000,10000,30000').split(',').map(Number);
const rounds = Number(argument('--rounds', '5'));
const importRoundCount = Number(argument('--import-rounds', '3'));
const IMPORTED = 2_000;
const testVault = process.argv.includes('--test-vault');
if (!testVault) storeTextsAsTheyAre();

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const idOf = (n) => `6a1f3c2e-9b7d-4e5f-8a6b-${String(n).padStart(12, '0')}`;

const loadText = () =>
  `load ${os
    .loadavg()
    .map((l) => l.toFixed(1))
    .join(' / ')}`;
console.log(`sealing with ${testVault ? 'the test vault' : 'the host seal'}; ${loadText()}`);
const server = await openWebModules();
try {
  const store = await server.load('/web/chat/chat_store.ts');
  const records = await server.load('/web/chat/chat_records.ts');
  const files = await server.load('/web/chat/chat_files.ts');
  const list = await server.load('/web/chat/chat_list.ts');
  const rail = await server.load('/web/chat/ChatRail.tsx');
  const railController = await server.load('/web/chat/chat_rail_controller.ts');
  const { ScreenViewStore } = await server.load('/web/chat/screen_view.ts');
  const { BATCH_SIZE } = await server.load('/web/documents/import_worker.ts');
  const { storeImportDeps } = await server.load('/web/documents/import_client.ts');
  const { createLocalSeal } = await server.load('/web/store/local_seal.ts');
  const { MemoryStorage } = await server.load('/web/store/testing/memory_storage.ts');
  const { createSealingVault } = await server.load('/web/store/testing/sealing_vault.ts');
  const kloak = await server.load('/web/kloak/index.ts');

  const topics = ['Weekend in Ghent', 'Tax return questions', 'Birthday menu', 'Bike repair', 'Letter to the landlord'];
  const words = 'We talked about the plan for the week, the train times and what to pack for the trip. ';
  const historyOf = (n, replyLength) => {
    const messages = () => [
      { role: 'user', content: `Help me with ${topics[n % topics.length].toLowerCase()}` },
      { role: 'assistant', content: words.repeat(Math.ceil(replyLength / words.length)).slice(0, replyLength) },
    ];
    return { wireHistory: messages(), displayHistory: messages() };
  };
  const threadOf = (n, replyLength) => ({
    id: idOf(n),
    title: `${topics[n % topics.length]} ${n}`,
    createdAt: new Date(Date.UTC(2024, 0, 1) + n * 60_000).toISOString(),
    vault: new kloak.PlaceholderVault(`conv-${n}`),
    settings: kloak.defaultViewSettings,
    state: historyOf(n, replyLength),
  });
  const recordOf = (n, replyLength, extra = {}) => {
    const thread = threadOf(n, replyLength);
    return records.buildChatRecord({
      ...thread,
      createdAt: thread.createdAt,
      updatedAt: thread.createdAt,
      lastMessageAt: thread.createdAt,
      ...extra,
    });
  };

  // Each size's host seal, closed at the end (its worker would keep the process alive).
  const hostSeals = [];
  const sealOf = () => {
    if (testVault) return createSealingVault();
    const seal = createHostSeal();
    hostSeals.push(seal);
    return seal;
  };
  const storesOf = () => ({
    local: new MemoryStorage(),
    session: new MemoryStorage(),
    seal: createLocalSeal(sealOf()),
    chats: new IDBFactory(),
    locks: null,
    prepareRecord: null,
    projects: null,
  });

  // Filled directly (records and one index), so that setting up is not what is measured.
  const fill = async (stores, count) => {
    await store.withChatFiles(stores, async (chatFiles) => {
      const index = records.emptyChatIndex();
      for (let n = 0; n < count; n++) {
        const record = recordOf(n, 400);
        await chatFiles.writeAsStringAsync(files.chatRecordPath(record.meta.id), JSON.stringify(record));
        index.ids.unshift(record.meta.id);
        index.metas[record.meta.id] = record.meta;
      }
      await chatFiles.writeAsStringAsync(files.chatIndexPath(), JSON.stringify(index));
    });
  };

  const time = async (job) => {
    const start = performance.now();
    await job();
    return performance.now() - start;
  };
  // One unmeasured run first (with its own round number), so that no figure holds compiling.
  const repeated = async (job) => {
    await job(rounds);
    const runs = [];
    for (let i = 0; i < rounds; i++) runs.push(await time(() => job(i)));
    return median(runs);
  };

  // The longest main-thread task while a job runs, and how long the job took. The monitor counts
  // from its first tick, and sees a task only at the tick after it: it gets a tick before the
  // job and one after, or the job's first and last long tasks would go unseen. The same tasks
  // are counted in processor time too (between ticks of a 1 ms timer; the process's, so with
  // its collector's threads): on a busy machine a task's wall time also holds the time other
  // programs had the processor.
  const tick = () => new Promise((resolve) => setTimeout(resolve, 10));
  const cpuWatch = () => {
    let longest = 0;
    let last = process.cpuUsage();
    let timer;
    const beat = () => {
      const used = process.cpuUsage(last);
      longest = Math.max(longest, (used.user + used.system) / 1000);
      last = process.cpuUsage();
      timer = setTimeout(beat, 1);
    };
    timer = setTimeout(beat, 1);
    return () => {
      clearTimeout(timer);
      return longest;
    };
  };
  const watched = async (job) => {
    const stalls = monitorEventLoopDelay({ resolution: 5 });
    stalls.enable();
    await tick();
    const stopCpu = cpuWatch();
    const start = performance.now();
    await job();
    const ms = performance.now() - start;
    await tick();
    const cpu = stopCpu();
    stalls.disable();
    return { ms, stall: stalls.max / 1e6, cpu };
  };
  // The median over three runs: one run's stall on a busy machine is as much the others' work.
  const longestStall = async (job) => {
    const runs = [];
    for (let i = 0; i < 3; i++) runs.push(await watched(job));
    return { stall: median(runs.map((r) => r.stall)), cpu: median(runs.map((r) => r.cpu)) };
  };
  const stallText = ({ stall, cpu }) => `${stall.toFixed(0)} ms (processor ${cpu.toFixed(0)})`;

  const results = {};
  for (const count of sizes) {
    const stores = storesOf();
    await fill(stores, count);
    const figures = {};

    const indexText = await store.withChatFiles(stores, (chatFiles) =>
      chatFiles.readAsStringAsync(files.chatIndexPath()),
    );
    const parseFloor = await repeated(async () => {
      const text = await store.withChatFiles(stores, (chatFiles) => chatFiles.readAsStringAsync(files.chatIndexPath()));
      JSON.parse(text);
    });

    // The first opening after a start: the index not read by this page yet (written again, not
    // timed, so that the store holds a text it has not parsed).
    const openScreen = async () => {
      const screen = new ScreenViewStore({ ready: true, chats: [], members: {}, openId: undefined });
      const controller = new railController.ChatRailController({ stores }, screen, {}, async () => true);
      await controller.load();
      if (screen.snapshot().chats.length !== count) throw new Error('the rail lost chats');
    };
    const firstOpens = [];
    for (let i = 0; i <= rounds; i++) {
      await store.withChatFiles(stores, (chatFiles) => chatFiles.writeAsStringAsync(files.chatIndexPath(), indexText));
      const ms = await time(openScreen);
      if (i > 0) firstOpens.push(ms);
    }
    figures['first open of the chat screen'] = median(firstOpens);
    figures['open chat screen'] = await repeated(async () => {
      const screen = new ScreenViewStore({ ready: true, chats: [], members: {}, openId: undefined });
      const controller = new railController.ChatRailController({ stores }, screen, {}, async () => true);
      await controller.load();
      if (screen.snapshot().chats.length !== count) throw new Error('the rail lost chats');
    });
    let listed = [];
    figures.list = await repeated(async () => {
      listed = await store.listChats(stores);
    });
    const listStall = await longestStall(() => store.listChats(stores));
    // The floors of a stall, each one task that no slicing can cut while the index is one sealed
    // JSON file: opening it, JSON.parse of its text, and sealing and storing it.
    const floors = {
      opening: await longestStall(() =>
        store.withChatFiles(stores, (chatFiles) => chatFiles.readAsStringAsync(files.chatIndexPath())),
      ),
      parsing: await time(() => JSON.parse(indexText)),
      sealing: await longestStall(() =>
        store.withChatFiles(stores, (chatFiles) => chatFiles.writeAsStringAsync(files.chatIndexPath(), indexText)),
      ),
    };
    const metaText = (meta) => rail.metaLineText(list.metaLineOf(meta, undefined));
    const queries = ['ghent', 'bike', 'landlord 12', 'zzz', 'menu'];
    // The rail makes its search list once per change of the chats and its lower-cased texts in
    // slices after it; a search before they are made makes the rest at once (the first search
    // here), every later keystroke only compares. An earlier tree (ORVANE_BENCH_ROOT) searched
    // the chats as they came, at every keystroke.
    const searchListOf = (metas) => (list.railSearchList ? list.railSearchList(metas, metaText) : metas);
    const search = (searched, query) => list.visibleRows(searched, 'all', query, metaText);
    figures['first rail search'] = await repeated(async (i) => {
      search(searchListOf(listed), queries[i % 5]);
    });
    const searchList = searchListOf(listed);
    let preparing;
    if (list.prepareRailSearch) {
      const { timeSlices } = await server.load('/web/lib/next_task.ts');
      preparing = await longestStall(() =>
        list.prepareRailSearch(list.railSearchList(listed, metaText), timeSlices(), () => true),
      );
      await list.prepareRailSearch(searchList, timeSlices(), () => true);
    }
    figures['search rail'] = await repeated(async (i) => {
      search(searchList, queries[i % 5]);
    });
    figures['open one chat'] = await repeated(async (i) => {
      const record = await store.loadChat(idOf((i * 7919) % count), {}, stores);
      if (!record) throw new Error('a chat did not open');
    });
    figures['save a message'] = await repeated(async (i) => {
      const thread = threadOf((i * 104729) % count, 400);
      for (const history of [thread.state.wireHistory, thread.state.displayHistory])
        history.push({ role: 'user', content: `One more question ${i}` });
      const result = await store.saveChat(thread, stores);
      if (!('id' in result)) throw new Error('a save failed');
    });
    figures['delete 100'] = await repeated(async (i) => {
      const screen = new ScreenViewStore({ ready: true, chats: [], members: {}, openId: undefined });
      const controller = new railController.ChatRailController({ stores }, screen, {}, async () => true);
      const ids = Array.from({ length: 100 }, (_, k) => idOf(i * 100 + k));
      await controller.deleteChats(ids);
    });

    const saveBatch = storeImportDeps(stores).saveChats;
    // Built batch by batch, as the import worker sends them, so the page never holds all of it.
    const importBatch = (from) =>
      Array.from({ length: Math.min(BATCH_SIZE, IMPORTED - from) }, (_, k) =>
        recordOf(count + from + k, 20_000, {
          source: { from: 'chatgpt', id: `c-${from + k}`, updatedAt: '' },
          importBatch: 'imp_bench_0001',
        }),
      );
    // Only the page's writes are timed and watched; building a batch is the worker's part.
    // Each round imports the same 2,000 and deletes them again (not timed), so that every round
    // starts from `count` chats; its figures and stalls are the medians of the rounds.
    const importRounds = [];
    for (let round = 0; round < importRoundCount; round++) {
      let importMs = 0;
      let importStall = 0;
      let importCpu = 0;
      for (let at = 0; at < IMPORTED; at += BATCH_SIZE) {
        const batch = importBatch(at);
        const { ms, stall, cpu } = await watched(async () => {
          const reply = await saveBatch(batch);
          if (reply.failed) throw new Error('an import batch failed');
        });
        importMs += ms;
        importStall = Math.max(importStall, stall);
        importCpu = Math.max(importCpu, cpu);
      }
      // The first listing after the import is where its batches join the index (once per import).
      const listing = await watched(() => store.listChats(stores));
      importRounds.push({
        importMs,
        importStall,
        importCpu,
        listMs: listing.ms,
        listStall: listing.stall,
        listCpu: listing.cpu,
      });
      await store.deleteChats(
        Array.from({ length: IMPORTED }, (_, k) => idOf(count + k)),
        stores,
      );
    }
    const medianOf = (key) => median(importRounds.map((r) => r[key]));
    figures['import 2,000'] = medianOf('importMs');
    const longest = { stall: medianOf('importStall'), cpu: medianOf('importCpu') };
    figures['list after import'] = medianOf('listMs');
    const afterImport = { stall: medianOf('listStall'), cpu: medianOf('listCpu') };

    results[count] = figures;
    console.log(
      `${count} chats (index ${(indexText.length / 1e6).toFixed(1)} MB): ` +
        Object.entries(figures)
          .map(([name, ms]) => `${name} ${ms.toFixed(1)} ms`)
          .join(', '),
    );
    console.log(
      `  list / JSON.parse of the index: ${(figures.list / parseFloor).toFixed(2)} (parse ${parseFloor.toFixed(1)} ms, aim within 3; ` +
        `the first open, the index not read yet: ${(figures['first open of the chat screen'] / parseFloor).toFixed(2)}); ` +
        `longest main-thread stall in the import ${stallText(longest)} (aim at most 100); ` +
        `in the first listing after it ${stallText(afterImport)}, in a listing ${stallText(listStall)}, ` +
        (preparing === undefined ? '' : `in making the rail's search texts ${stallText(preparing)} `) +
        `(floors: opening the index ${stallText(floors.opening)}, parsing it ${floors.parsing.toFixed(0)} ms, ` +
        `sealing and storing it ${stallText(floors.sealing)})`,
    );
  }
  for (let i = 1; i < sizes.length; i++) {
    const [small, large] = [sizes[i - 1], sizes[i]];
    const factor = large / small;
    console.log(
      `growth ${large} / ${small} chats (${factor}× the chats, aim within ${(factor * 1.2).toFixed(1)}): ` +
        Object.keys(results[large])
          .map((name) => `${name} ${(results[large][name] / results[small][name]).toFixed(2)}`)
          .join(', '),
    );
  }
  console.log(loadText());
  for (const seal of hostSeals) await seal.close();
} finally {
  await server.close();
}
