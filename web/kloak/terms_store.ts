// My Protected Terms at rest: a JSON list sealed through the vault under its own label; a plain
// list left by an earlier version is sealed in place. Loads and saves run one after another.
import { isSealUnavailable, isSealedBlob, type LocalSeal } from '../store/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { normalizeCustomTerms } from './protected_terms';

export interface TermsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

const label = STORAGE_KEYS.customTerms;

const strings = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];

export class ProtectedTermsStore {
  private memory: string[] = [];
  private queue: Promise<unknown> = Promise.resolve();
  private listeners = new Set<(terms: string[]) => void>();

  constructor(
    private readonly storage: TermsStorage,
    private readonly seal: LocalSeal,
    // Settings sync hears every saved list through this.
    private readonly onSaved: (terms: string[]) => void = () => {},
  ) {}

  current(): string[] {
    return [...this.memory];
  }

  subscribe(listener: (terms: string[]) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private tell(): void {
    for (const listener of this.listeners) {
      try {
        listener(this.current());
      } catch {
        // A listener's failure does not stop the save.
      }
    }
  }

  load(): Promise<string[]> {
    return this.serial(async () => {
      const loaded = await this.read();
      this.tell();
      return loaded;
    });
  }

  private read(): Promise<string[]> {
    return (async () => {
      const stored = this.storage.getItem(label);
      if (stored === null) return (this.memory = []);
      if (isSealedBlob(stored)) {
        try {
          this.memory = strings(JSON.parse(await this.seal.open(stored, label)));
        } catch (error) {
          if (!isSealUnavailable(error)) this.memory = [];
        }
        return this.current();
      }
      try {
        this.memory = strings(JSON.parse(stored));
      } catch {
        this.memory = [];
      }
      await this.write(this.memory);
      return this.current();
    })();
  }

  save(terms: readonly string[]): Promise<boolean> {
    return this.serial(async () => {
      this.memory = normalizeCustomTerms(terms).map((t) => t.term);
      this.tell();
      try {
        this.onSaved(this.current());
      } catch {
        // Sync trouble never keeps the list from being stored.
      }
      return this.write(this.memory);
    });
  }

  // The list applies for this session even when it cannot be sealed; nothing unsealed stays.
  private async write(terms: readonly string[]): Promise<boolean> {
    try {
      this.storage.setItem(label, await this.seal.seal(JSON.stringify(terms), label));
      return true;
    } catch {
      if (!isSealedBlob(this.storage.getItem(label))) this.storage.removeItem(label);
      return false;
    }
  }

  private serial<T>(job: () => Promise<T>): Promise<T> {
    const next = this.queue.then(job, job);
    this.queue = next.catch(() => undefined);
    return next;
  }
}
