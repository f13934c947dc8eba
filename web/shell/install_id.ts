import { STORAGE_KEYS } from '../store/storage_keys';

function readStored(): string {
  try {
    return (globalThis.localStorage?.getItem(STORAGE_KEYS.installId) ?? '').trim();
  } catch {
    return '';
  }
}

function hex(bytes: Uint8Array): string {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export function randomUuid(): string {
  const cryptoApi = globalThis.crypto;
  if (typeof cryptoApi?.randomUUID === 'function') return cryptoApi.randomUUID();
  const bytes = new Uint8Array(16);
  cryptoApi.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const h = hex(bytes);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

/** The install id; made and stored on first use. It survives erase and log off. */
export function getInstallId(): string {
  const stored = readStored();
  if (stored.length >= 8) return stored;
  const id = randomUuid();
  try {
    globalThis.localStorage?.setItem(STORAGE_KEYS.installId, id);
  } catch {
    // Storage refused: the id is still good for this page's requests.
  }
  return id;
}

export function installHeaders(): { 'X-Orvane-Install': string } {
  return { 'X-Orvane-Install': getInstallId() };
}
