// App-root wiring: hands the store the native vault, and the chat store the review's follow-up
// records. The store sits below the shell and never imports it, so the vault facade reaches it
// from here, before any module can seal.
import { setChatStoreLinks } from '../chat/chat_store';
import { deleteDeepReviewFollowUp } from '../documents/deep_job_store';
import { setVaultPort } from '../store/vault_port';
import { nativeVault } from './bridge';

export function wireStorePorts(): void {
  setVaultPort(nativeVault);
  // Deleting a saved review chat forgets the record its follow-up questions are answered from.
  setChatStoreLinks({ followUps: { forget: deleteDeepReviewFollowUp } });
}
