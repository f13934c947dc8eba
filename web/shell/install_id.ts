import { randomUuid } from '../store/random_id';
import { pageLocalStorage } from '../store/page_storage';
import { STORAGE_KEYS } from '../store/storage_keys';

function readStored(): string {
  try {
    return (pageLocalStorage()?.getItem(STORAGE_KEYS.installId) ?? '').trim();
  } catch {
    return '';
  }
}

/** The install id; made and stored on first use. It survives erase and log off. */
export function getInstallId(): string {
  const stored = readStored();
  if (stored.length >= 8) return stored;
  const id = randomUuid();
  try {
    pageLocalStorage()?.setItem(STORAGE_KEYS.installId, id);
  } catch {
    // Storage refused: the id is still good for this page's requests.
  }
  return id;
}

export function installHeaders(): { 'X-Orvane-Install': string } {
  return { 'X-Orvane-Install': getInstallId() };
}
