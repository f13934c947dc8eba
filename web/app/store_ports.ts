// App-root wiring: hands the store the native vault, the chat store the review's follow-up
// records, and the privacy report its sealed storage. The store sits below the shell and never
// imports it, so the vault facade reaches it from here, before any module can seal.
import { setChatStoreLinks } from '../chat/chat_store';
import { deleteDeepReviewFollowUp } from '../documents/deep_job_store';
import { privacyReportLayer, setPrivacyReportLayer } from '../kloak/index';
import { isSealedBlob, localSeal } from '../store/local_seal';
import { STORAGE_KEYS } from '../store/storage_keys';
import { setVaultPort } from '../store/vault_port';
import { nativeVault } from '../shell/bridge';

export function wireStorePorts(): void {
  setVaultPort(nativeVault);
  // Deleting a saved review chat forgets the record its follow-up questions are answered from.
  setChatStoreLinks({ followUps: { forget: deleteDeepReviewFollowUp } });
  // Without it the report's counts would last only as long as the page.
  setPrivacyReportLayer(
    privacyReportLayer(localSeal(), globalThis.localStorage, STORAGE_KEYS.privacyReport, isSealedBlob),
  );
}
