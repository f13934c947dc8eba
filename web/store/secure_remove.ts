// Removing a key overwrites its value first, so the old text does not linger in the
// storage file's free pages.

function fillerText(length: number): string {
  const bytes = new Uint8Array(length);
  if (typeof globalThis.crypto?.getRandomValues === 'function') {
    // getRandomValues fills at most 65,536 bytes per call.
    for (let at = 0; at < length; at += 65536) globalThis.crypto.getRandomValues(bytes.subarray(at, at + 65536));
  } else {
    for (let i = 0; i < length; i++) bytes[i] = Math.floor(Math.random() * 256);
  }
  let text = '';
  for (const b of bytes) text += String.fromCharCode(32 + (b % 95));
  return text;
}

export function secureRemove(storage: Storage, key: string): void {
  try {
    const old = storage.getItem(key);
    storage.setItem(key, fillerText(Math.max(old?.length ?? 0, 1024)));
  } catch {
    // Overwriting failed (quota, storage gone): still try to remove the key.
  }
  try {
    storage.removeItem(key);
  } catch {
    // Nothing more can be done.
  }
}

export function storageKeys(storage: Storage): string[] {
  const keys: string[] = [];
  try {
    for (let i = 0; i < storage.length; i++) {
      const key = storage.key(i);
      if (key !== null) keys.push(key);
    }
  } catch {
    // Unreadable storage has no keys to offer.
  }
  return keys;
}

export function secureRemovePrefix(storage: Storage, prefix: string): void {
  for (const key of storageKeys(storage)) if (key.startsWith(prefix)) secureRemove(storage, key);
}
