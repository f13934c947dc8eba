import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import { createLocalSeal } from '../store/local_seal';
import { createSealingVault, type SealingVault } from '../store/testing/sealing_vault';
import {
  cutOutsidePlaceholder,
  fitJobTexts,
  reviewChatId,
  reviewChatTitle,
  validateDeepReviewJob,
  type DeepReviewJob,
} from './deep_job';
import { createDeepJobStore, DEEP_JOB_DB, followUpKey } from './deep_job_store';
import { planDocumentReview } from './review_plan';
import { oneChunkMap } from './testing/review_fixtures';

function job(extra: Partial<DeepReviewJob> = {}): DeepReviewJob {
  const at = '2026-03-01T10:00:00.000Z';
  return {
    version: 1,
    conversationId: 'conv-1',
    objective: 'Review it',
    createdAt: at,
    updatedAt: at,
    plan: planDocumentReview({ sourceId: 'document-a', text: 'Clause one.\n\nClause two.' }),
    payloadText: 'Clause one.\n\nClause two.',
    ...extra,
  };
}

const auth = (protocolVersion: 1 | 2) => ({
  jobId: '0123456789abcdef0123456789abcdef',
  jobToken: 't'.repeat(24),
  expiresAt: 2_000_000_000,
  protocolVersion,
});

let factory: IDBFactory;
let vault: SealingVault;
const makeStore = () => createDeepJobStore({ indexedDB: () => factory, seal: () => createLocalSeal(vault) });

function raw(key: string, store = 'job'): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const r = factory.open(DEEP_JOB_DB, 1);
    r.onsuccess = () => {
      const get = r.result.transaction(store).objectStore(store).get(key);
      get.onsuccess = () => {
        r.result.close();
        resolve(get.result);
      };
      get.onerror = () => reject(get.error);
    };
    r.onerror = () => reject(r.error);
  });
}

function put(key: string, value: unknown): Promise<void> {
  return new Promise((resolve, reject) => {
    const r = factory.open(DEEP_JOB_DB, 1);
    r.onsuccess = () => {
      const tx = r.result.transaction('job', 'readwrite');
      tx.objectStore('job').put(value, key);
      tx.oncomplete = () => {
        r.result.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  });
}

beforeEach(() => {
  factory = new IDBFactory();
  vault = createSealingVault();
});

describe('deep job store', () => {
  it('keeps the key sealed in meta and the job encrypted', async () => {
    const store = makeStore();
    expect(await store.saveActiveDeepDocumentJob(job())).toBe(true);
    const meta = await raw('aes-gcm', 'meta');
    expect(typeof meta).toBe('string');
    expect(String(meta).startsWith('qxs1.')).toBe(true);
    const stored = (await raw('active')) as { v: number; iv: string; ciphertext: string };
    expect(stored.v).toBe(1);
    expect(atob(stored.iv)).toHaveLength(12);
    expect(JSON.stringify(stored)).not.toContain('Clause');
    // A new page load imports the sealed key again and reads the job.
    expect((await makeStore().loadActiveDeepDocumentJob())?.payloadText).toBe('Clause one.\n\nClause two.');
  });

  it.each([
    [
      'a tampered ciphertext',
      async () => {
        const stored = (await raw('active')) as { ciphertext: string };
        const bytes = Uint8Array.from(atob(stored.ciphertext), (c) => c.charCodeAt(0));
        bytes[0] ^= 1;
        await put('active', { ...stored, ciphertext: btoa(String.fromCharCode(...bytes)) });
      },
    ],
    ['a vault whose key changed', async () => vault.rekey()],
    ['a value of the wrong shape', async () => put('active', { v: 2, iv: '', ciphertext: '' })],
  ])('%s loads as null', async (_name, spoil) => {
    await makeStore().saveActiveDeepDocumentJob(job());
    await spoil();
    expect(await makeStore().loadActiveDeepDocumentJob()).toBeNull();
  });

  it('a key the vault no longer opens is replaced: saving works again and nothing old is read', async () => {
    const store = makeStore();
    await store.saveActiveDeepDocumentJob(job({ objective: 'old' }));
    await store.saveDeepReviewFollowUp('chat-1', job({ documentMap: oneChunkMap(), answer: 'Done' }));
    const oldKey = await raw('aes-gcm', 'meta');
    vault.rekey();
    const next = makeStore();
    expect(await next.saveActiveDeepDocumentJob(job({ objective: 'new' }))).toBe(true);
    expect(await raw('aes-gcm', 'meta')).not.toBe(oldKey);
    expect((await makeStore().loadActiveDeepDocumentJob())?.objective).toBe('new');
    expect(await raw(followUpKey('chat-1'))).toBeUndefined();
  });

  it('a key the vault cannot open for now (locked) is kept, and the job reads once it opens', async () => {
    await makeStore().saveActiveDeepDocumentJob(job({ objective: 'kept' }));
    const key = await raw('aes-gcm', 'meta');
    vault.openFailure = 'locked';
    expect(await makeStore().saveActiveDeepDocumentJob(job())).toBe(false);
    expect(await makeStore().loadActiveDeepDocumentJob()).toBeNull();
    expect(await raw('aes-gcm', 'meta')).toBe(key);
    vault.openFailure = null;
    expect((await makeStore().loadActiveDeepDocumentJob())?.objective).toBe('kept');
  });

  it('reading and deleting never create the database, so an erase stays erased', async () => {
    const store = makeStore();
    expect(await store.loadActiveDeepDocumentJob()).toBeNull();
    expect(await store.loadDeepReviewFollowUp('chat-1')).toBeNull();
    await store.deleteActiveDeepDocumentJob();
    await store.deleteDeepReviewFollowUp('chat-1');
    expect((await factory.databases()).map((d) => d.name)).not.toContain(DEEP_JOB_DB);
    await store.saveActiveDeepDocumentJob(job());
    await store.wipeDeepDocumentJobDb();
    const next = makeStore();
    expect(await next.loadActiveDeepDocumentJob()).toBeNull();
    await next.deleteDeepReviewFollowUp('chat-1');
    expect((await factory.databases()).map((d) => d.name)).not.toContain(DEEP_JOB_DB);
  });

  it('"active.bak" is read when "active" is missing', async () => {
    const store = makeStore();
    await store.saveActiveDeepDocumentJob(job({ objective: 'first' }));
    const first = await raw('active');
    await put('active.bak', first);
    await store.deleteActiveDeepDocumentJob();
    await put('active.bak', first);
    expect((await makeStore().loadActiveDeepDocumentJob())?.objective).toBe('first');
  });

  it.each([
    ['a vault that cannot seal the key', () => (vault.sealFailure = 'locked'), job()],
    ['an invalid record', () => undefined, job({ conversationId: '' })],
    ['an ask over 4,000', () => undefined, job({ objective: 'x'.repeat(4001) })],
  ])('a save with %s answers false', async (_name, spoil, record) => {
    spoil();
    expect(await makeStore().saveActiveDeepDocumentJob(record)).toBe(false);
  });

  it('follow-ups are kept per chat without payload, checkpoint or section text', async () => {
    const store = makeStore();
    expect(await store.saveDeepReviewFollowUp('chat-1', job())).toBe(false);
    expect(
      await store.saveDeepReviewFollowUp(
        'chat-1',
        job({
          documentMap: oneChunkMap(),
          answer: 'Done',
          checkpoint: { version: 1, sourceId: 'document-a', chunkCount: 1, chunkAnalyses: [] },
        }),
      ),
    ).toBe(true);
    const loaded = await makeStore().loadDeepReviewFollowUp('chat-1');
    expect(loaded?.payloadText).toBeUndefined();
    expect(loaded?.checkpoint).toBeUndefined();
    expect(loaded?.plan.sections.every((s) => s.text === '')).toBe(true);
    expect(followUpKey('chat-1')).toBe('followup:chat-1');
    await store.deleteDeepReviewFollowUp('chat-1');
    expect(await store.loadDeepReviewFollowUp('chat-1')).toBeNull();
  });

  it('the wipe deletes the database even while a connection is open', async () => {
    const store = makeStore();
    await store.saveActiveDeepDocumentJob(job());
    // An erase from elsewhere: the open connection closes on the version change.
    await new Promise<void>((resolve, reject) => {
      const r = factory.deleteDatabase(DEEP_JOB_DB);
      r.onsuccess = () => resolve();
      r.onblocked = () => reject(new Error('blocked'));
    });
    expect(await store.loadActiveDeepDocumentJob()).toBeNull();
    await store.saveActiveDeepDocumentJob(job());
    await store.wipeDeepDocumentJobDb();
    const names = (await factory.databases()).map((d) => d.name);
    expect(names).not.toContain(DEEP_JOB_DB);
  });
});

describe('job record rules', () => {
  it.each([
    [{ reservationKey: 'short' }, 'reservationKey'],
    [{ serverAuthorization: { ...auth(2), jobId: 'XYZ' } }, 'serverAuthorization'],
    [{ originBookmarkId: 'b' }, 'originBookmarkId'],
  ])('a bad %j is dropped alone', (extra, field) => {
    const valid = validateDeepReviewJob(job(extra as Partial<DeepReviewJob>));
    expect(valid).not.toBeNull();
    expect(valid).not.toHaveProperty(field);
  });

  it.each([
    ['0123456789abcdef0123456789abcdef', '01234567-89ab-4def-8123-456789abcdef'],
    ['01234567-89ab-4def-8123-456789abcdef', '01234567-89ab-4def-8123-456789abcdef'],
    ['not-an-id', null],
  ])('job id %s gives chat id %s', (id, chatId) => {
    expect(reviewChatId(id)).toBe(chatId);
  });

  it.each([
    ['Supply_Agreement--final.pdf', 'Supply Agreement final'],
    ['notes.backup.tar.gz', 'notes.backup.tar'],
    [undefined, 'File'],
  ])('file %s is titled %s', (name, title) => {
    expect(reviewChatTitle(name)).toBe(title);
  });

  it.each([
    ['ends inside a placeholder', `${'a'.repeat(3993)} [EMAIL_1] tail`, 4000, `${'a'.repeat(3993)} `],
    ['ends inside a surrogate pair', `${'a'.repeat(3999)}😀`, 4000, 'a'.repeat(3999)],
    ['fits', 'short ask', 4000, 'short ask'],
  ])('a cut that %s', (_name, text, max, expected) => {
    expect(cutOutsidePlaceholder(text, max)).toBe(expected);
  });

  it('a long name and a long masked ask still make a job the store keeps', async () => {
    const fitted = fitJobTexts({ objective: '[PERSON_1] '.repeat(600), sourceName: `${'n'.repeat(300)}.pdf` });
    expect(fitted.objective.length).toBeLessThanOrEqual(4000);
    expect(fitted.objective.endsWith('[PERSON_1] ')).toBe(true);
    expect(fitted.sourceName?.length).toBe(240);
    expect(
      await makeStore().saveActiveDeepDocumentJob(job({ objective: fitted.objective, sourceName: fitted.sourceName })),
    ).toBe(true);
  });
});
