// Opening one of the client's IndexedDB databases with its single object store. The connection
// closes itself when another page upgrades the database or an erase deletes it, since either
// waits for every open connection; `onGone` lets the owner forget its cached connection then.
export function openObjectStoreDatabase(
  factory: IDBFactory | null | undefined,
  name: string,
  version: number,
  store: { name: string; options?: IDBObjectStoreParameters },
  onGone: () => void,
): Promise<IDBDatabase> {
  return new Promise<IDBDatabase>((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      if (!factory) throw new Error('no IndexedDB');
      request = factory.open(name, version);
    } catch {
      reject(new Error('IndexedDB open failed'));
      return;
    }
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(store.name))
        request.result.createObjectStore(store.name, store.options);
    };
    request.onsuccess = () => {
      const db = request.result;
      db.onversionchange = () => {
        onGone();
        db.close();
      };
      db.onclose = onGone;
      resolve(db);
    };
    request.onerror = () => reject(new Error('IndexedDB open failed'));
    request.onblocked = () => reject(new Error('IndexedDB open blocked'));
  });
}

/**
 * Whether the database may hold something, asked before a read so that reading never creates
 * it: true when the browser cannot list its databases or the listing fails.
 */
export async function databaseListed(factory: IDBFactory, name: string): Promise<boolean> {
  if (typeof factory.databases !== 'function') return true;
  try {
    return (await factory.databases()).some((db) => db.name === name);
  } catch {
    return true;
  }
}
