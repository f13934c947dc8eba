#include "src/vault/lock_flag.h"

#include "native/keychain/keychain.h"
#include "src/settings/settings.h"

namespace orvane {

bool vault_lock_enabled() {
  const KeychainReadKind mark = keychain_get(kVaultLockOnAccount).kind;
  if (mark == KeychainReadKind::found) return true;
  const KeychainReadKind wrapped = keychain_get(kVaultKeyLockedAccount).kind;
  if (wrapped == KeychainReadKind::found) return true;
  if (!load_settings().lock) return false;
  // The file raised the lock: keep it in the store, so that the file can no longer lower it.
  if (mark == KeychainReadKind::not_found) mark_vault_lock_on();
  return true;
}

Status mark_vault_lock_on() {
  static constexpr uint8_t kOn = 1;
  return keychain_set(kVaultLockOnAccount, &kOn, 1);
}

Status clear_vault_lock_mark() {
  keychain_delete(kVaultLockOnAccount);
  // A delete is not reported by the store, so look.
  if (keychain_get(kVaultLockOnAccount).kind != KeychainReadKind::not_found)
    return Status::failure(StatusCode::lock_failed);
  return Status::ok();
}

}  // namespace orvane
