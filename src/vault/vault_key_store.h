#pragma once
// Where the vault key comes from: the secret store (created on first use while the lock is
// off) and the in-memory VaultState. Blocking; any thread (the main thread too, for seal and
// open). get_or_create_vault_key runs wholly under the creation mutex; ensure_vault_key never
// holds that mutex and the VaultState mutex together.
#include "src/base/result.h"
#include "src/vault/vault_key.h"

namespace orvane {

// Reads "vault-key", or creates it when neither it nor "vault-key-locked" exists (verified
// absences only). Errors: "vault key damaged", "keychain_unavailable", "locked",
// "keychain item exists", "keychain write failed".
Result<VaultKey> get_or_create_vault_key();
// The key in memory, loading (or creating) it when the lock is off; "locked" when the lock is
// on and no key is held.
Result<VaultKey> ensure_vault_key();

}  // namespace orvane
