// The deep-review job store: its own IndexedDB database, every record encrypted with AES-GCM.
// The key's 32 bytes are kept in "meta" sealed by the native vault (a CryptoKey object would be
// written to disk raw by the web view); they are imported non-extractable once per load and
// the bytes are zeroed at once. Reading never creates the database; only a save does, so an
// erased store stays erased until a review is kept again.
import { databaseListed } from '../store/indexeddb_open';
import type { LocalSeal } from '../store/local_seal';
import { isSealLost } from '../store/seal_errors';
import { DATABASES } from '../store/storage_keys';
import { validateDeepReviewJob, followUpForm, type DeepReviewJob } from './deep_job';

export const DEEP_JOB_DB = DATABASES.deepJob;
const META = 'meta';
const JOBS = 'job';
const KEY_NAME = 'aes-gcm';
const ACTIVE = 'active';
const BACKUP = 'active.bak';
const SEAL_LABEL = 'deep-job-key';

export type StoredValue = { v: 1; iv: string; ciphertext: string };

export type DeepJobStoreDeps = {
  indexedDB: () => IDBFactory | undefined;
  seal: () => LocalSeal;
  now?: () => Date;
};

const toBase64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
const fromBase64 = (text: string) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

function request<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error ?? new Error('IndexedDB request failed'));
  });
}

function done(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error ?? new Error('IndexedDB write failed'));
    tx.onabort = () => reject(tx.error ?? new Error('IndexedDB write aborted'));
  });
}

export function followUpKey(chatId: string): string {
  return `followup:${chatId}`;
}

export function createDeepJobStore(deps: DeepJobStoreDeps) {
  let db: Promise<IDBDatabase> | null = null;
  let key: Promise<CryptoKey> | null = null;
  const now = deps.now ?? (() => new Date());

  function open(): Promise<IDBDatabase> {
    if (db) return db;
    db = new Promise<IDBDatabase>((resolve, reject) => {
      const factory = deps.indexedDB();
      if (!factory) return reject(new Error('no IndexedDB'));
      const r = factory.open(DEEP_JOB_DB, 1);
      r.onupgradeneeded = () => {
        for (const name of [META, JOBS])
          if (!r.result.objectStoreNames.contains(name)) r.result.createObjectStore(name);
      };
      r.onsuccess = () => {
        const connection = r.result;
        // An erase or an upgrade waits for every connection; let go at once.
        connection.onversionchange = () => {
          connection.close();
          forget();
        };
        connection.onclose = forget;
        resolve(connection);
      };
      r.onerror = () => reject(new Error('IndexedDB open failed'));
      r.onblocked = () => reject(new Error('IndexedDB open blocked'));
    });
    db.catch(() => forget());
    return db;
  }

  function forget() {
    db = null;
    key = null;
  }

  // The stored key's bytes, or null when the vault will never open it again (its key was
  // replaced after a keyring reset). A vault that is only locked rejects, and the key stays.
  async function openStoredKey(stored: string): Promise<Uint8Array | null> {
    let text: string;
    try {
      text = await deps.seal().open(stored, SEAL_LABEL);
    } catch (error) {
      if (isSealLost(error)) return null;
      throw error;
    }
    try {
      const bytes = fromBase64(text);
      if (bytes.length === 32) return bytes;
      bytes.fill(0);
    } catch {
      // Not Base64: as lost as a key that does not open.
    }
    return null;
  }

  // A new key; one that replaces a lost key takes every record with it, since none of them
  // can be read without the old one.
  async function makeKey(connection: IDBDatabase, replacing: boolean): Promise<Uint8Array> {
    const bytes = crypto.getRandomValues(new Uint8Array(32));
    try {
      const sealed = await deps.seal().seal(toBase64(bytes), SEAL_LABEL);
      const tx = connection.transaction([META, JOBS], 'readwrite');
      tx.objectStore(META).put(sealed, KEY_NAME);
      if (replacing) tx.objectStore(JOBS).clear();
      await done(tx);
      return bytes;
    } catch (error) {
      bytes.fill(0);
      throw error;
    }
  }

  async function loadKey(connection: IDBDatabase): Promise<CryptoKey> {
    const stored = await request(connection.transaction(META).objectStore(META).get(KEY_NAME));
    const found = typeof stored === 'string' ? await openStoredKey(stored) : null;
    const bytes = found ?? (await makeKey(connection, stored !== undefined));
    try {
      return await crypto.subtle.importKey('raw', bytes as BufferSource, 'AES-GCM', false, ['encrypt', 'decrypt']);
    } finally {
      bytes.fill(0);
    }
  }

  function cryptoKey(connection: IDBDatabase): Promise<CryptoKey> {
    if (!key) {
      key = loadKey(connection);
      key.catch(() => {
        key = null;
      });
    }
    return key;
  }

  async function encrypt(connection: IDBDatabase, job: DeepReviewJob): Promise<StoredValue> {
    const iv = crypto.getRandomValues(new Uint8Array(12));
    const plain = new TextEncoder().encode(JSON.stringify(job));
    const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, await cryptoKey(connection), plain);
    return { v: 1, iv: toBase64(iv), ciphertext: toBase64(new Uint8Array(sealed)) };
  }

  async function decrypt(connection: IDBDatabase, value: unknown): Promise<DeepReviewJob | null> {
    const v = value as Partial<StoredValue> | undefined;
    if (!v || v.v !== 1 || typeof v.iv !== 'string' || typeof v.ciphertext !== 'string') return null;
    const plain = await crypto.subtle.decrypt(
      { name: 'AES-GCM', iv: fromBase64(v.iv) },
      await cryptoKey(connection),
      fromBase64(v.ciphertext),
    );
    return validateDeepReviewJob(JSON.parse(new TextDecoder().decode(plain)));
  }

  // The connection for a read or a delete, or null when there is no database to read.
  async function openExisting(): Promise<IDBDatabase | null> {
    const factory = deps.indexedDB();
    if (!db && (!factory || !(await databaseListed(factory, DEEP_JOB_DB)))) return null;
    return open();
  }

  function read(connection: IDBDatabase, name: string): Promise<unknown> {
    return request(connection.transaction(JOBS).objectStore(JOBS).get(name));
  }

  async function remove(names: string[]): Promise<void> {
    const connection = await openExisting();
    if (!connection) return;
    const tx = connection.transaction(JOBS, 'readwrite');
    for (const name of names) tx.objectStore(JOBS).delete(name);
    await done(tx);
  }

  async function readJob(names: string[]): Promise<DeepReviewJob | null> {
    const connection = await openExisting();
    if (!connection) return null;
    let value: unknown;
    for (const name of names) if ((value = await read(connection, name)) !== undefined) break;
    return value === undefined ? null : decrypt(connection, value);
  }

  return {
    async saveActiveDeepDocumentJob(job: DeepReviewJob): Promise<boolean> {
      try {
        const valid = validateDeepReviewJob({ ...job, updatedAt: now().toISOString() });
        if (!valid) return false;
        const connection = await open();
        const value = await encrypt(connection, valid);
        const previous = await read(connection, ACTIVE);
        const tx = connection.transaction(JOBS, 'readwrite');
        if (previous !== undefined) tx.objectStore(JOBS).put(previous, BACKUP);
        tx.objectStore(JOBS).put(value, ACTIVE);
        await done(tx);
        await remove([BACKUP]).catch(() => undefined);
        return true;
      } catch {
        return false;
      }
    },
    async loadActiveDeepDocumentJob(): Promise<DeepReviewJob | null> {
      try {
        return await readJob([ACTIVE, BACKUP]);
      } catch {
        return null;
      }
    },
    async deleteActiveDeepDocumentJob(): Promise<void> {
      await remove([ACTIVE, BACKUP]).catch(() => undefined);
    },
    async saveDeepReviewFollowUp(chatId: string, job: DeepReviewJob): Promise<boolean> {
      try {
        if (!chatId || !job.documentMap) return false;
        const form = followUpForm(job);
        const valid = form && validateDeepReviewJob(form);
        if (!valid) return false;
        const connection = await open();
        const value = await encrypt(connection, valid);
        const tx = connection.transaction(JOBS, 'readwrite');
        tx.objectStore(JOBS).put(value, followUpKey(chatId));
        await done(tx);
        return true;
      } catch {
        return false;
      }
    },
    async loadDeepReviewFollowUp(chatId: string): Promise<DeepReviewJob | null> {
      try {
        const job = await readJob([followUpKey(chatId)]);
        return job?.documentMap ? job : null;
      } catch {
        return null;
      }
    },
    async deleteDeepReviewFollowUp(chatId: string): Promise<void> {
      await remove([followUpKey(chatId)]).catch(() => undefined);
    },
    /** Deletes the database by name; the open connection lets go on the version change. */
    async wipeDeepDocumentJobDb(): Promise<void> {
      const factory = deps.indexedDB();
      const pending = db;
      forget();
      if (pending) await pending.then((c) => c.close()).catch(() => undefined);
      if (!factory) return;
      await new Promise<void>((resolve) => {
        try {
          const r = factory.deleteDatabase(DEEP_JOB_DB);
          r.onsuccess = () => resolve();
          r.onerror = () => resolve();
          r.onblocked = () => resolve();
        } catch {
          resolve();
        }
      });
    },
  };
}

export type DeepJobStore = ReturnType<typeof createDeepJobStore>;
