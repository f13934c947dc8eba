// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { afterEach, expect, it } from 'vitest';
import { deleteChat, loadChat, saveChat } from '../chat/chat_store';
import { defaultViewSettings, PlaceholderVault, privacyReportLayer, type PrivacyLedger } from '../kloak/index';
import { planDocumentReview } from '../documents/review_plan';
import { oneChunkMap } from '../documents/testing/review_fixtures';
import { isSealedBlob } from '../store/local_seal';
import { installFakeVault, type FakeVault } from '../store/testing/fake_vault';
import { eraseEverything } from '../store/erase';
import { createSignedOutChannel } from '../shell/signed_in';
import { createApplication, pagePlatform } from './application';
import { testApplication } from './testing/application';

let vault: FakeVault | undefined;
afterEach(() => vault?.bridge.uninstall());

it("deleting a saved review chat also forgets its review's follow-up record", async () => {
  vault = installFakeVault();
  const app = createApplication({ ...pagePlatform(createSignedOutChannel()), prepareNameFinder: async () => false });
  const id = '01234567-89ab-4def-8123-456789abcdef';
  const at = '2026-03-01T10:00:00.000Z';
  const messages = [
    { role: 'user' as const, content: 'Review it' },
    { role: 'assistant' as const, content: 'The report' },
  ];
  const saved = await saveChat(
    {
      id,
      title: 'Contract',
      createdAt: at,
      vault: new PlaceholderVault(id),
      settings: defaultViewSettings,
      state: { wireHistory: messages, displayHistory: messages },
      conversationMode: 'open_research',
      kind: 'deep_review',
    },
    app.chats,
  );
  expect(saved).toEqual({ id });
  const job = {
    version: 1 as const,
    conversationId: 'conv-1',
    objective: 'Review it',
    createdAt: at,
    updatedAt: at,
    plan: planDocumentReview({ sourceId: 'document-a', text: 'Clause one.' }),
    documentMap: oneChunkMap(),
    answer: 'The report',
  };
  expect(await app.deepJobs.saveDeepReviewFollowUp(id, job)).toBe(true);
  await deleteChat(id, {}, app.chats);
  expect(await loadChat(id, {}, app.chats)).toBeNull();
  expect(await app.deepJobs.loadDeepReviewFollowUp(id)).toBeNull();
});

it('the privacy report is kept sealed in local storage, so its counts outlast the page', async () => {
  vault = installFakeVault();
  const app = createApplication({ ...pagePlatform(createSignedOutChannel()), prepareNameFinder: async () => false });
  const report = app.privacyReport;
  await report.load();
  report.held('conv-held');
  await report.flush();
  const stored = localStorage.getItem('orvane.privacy-report.v1');
  expect(isSealedBlob(stored)).toBe(true);
  expect(stored).not.toContain('held');
  // What the next page start reads.
  const layer = privacyReportLayer(app.stores.seal, localStorage, 'orvane.privacy-report.v1', isSealedBlob);
  const kept = (await layer.read()) as PrivacyLedger | undefined;
  expect(Object.values(kept!.months).map((m) => m.held)).toEqual([1]);
});

it('"Erase everything" clears what the features of its own application hold, and nothing of another', async () => {
  const app = testApplication();
  const other = testApplication();
  const image = { mime: 'image/png', data: 'A'.repeat(64) };
  const history = [{ role: 'user' as const, content: 'Look at this' }];
  for (const each of [app, other]) each.chat.photoShelf.remember('conv-1', 0, 'Look at this', image);
  app.privacyReport.held('conv-1');
  await app.privacyReport.load();
  expect(app.privacyReport.peek()).toBeDefined();

  await eraseEverything(app.stores);
  expect(app.chat.photoShelf.find('conv-1', history, 0)).toBeNull();
  expect(app.privacyReport.peek()).toBeUndefined();
  expect(other.chat.photoShelf.find('conv-1', history, 0)).toEqual(image);
});
