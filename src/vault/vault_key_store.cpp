/*
 * Hands out the vault key from memory when it is held there, else from the store, making a random
 * one on first use. ensure_vault_key is the cached path and fills the cache.
 * get_or_create_vault_key leaves VaultState alone, so a caller that wants the key held has to
 * store it.
 */
#include "src/vault/vault_key_store.h"

#include <unistd.h>

#include <mutex>

#include "native/keychain/keychain.h"
#include "src/vault/lock_flag.h"
#include "src/vault/vault_state.h"

namespace orvane {
namespace {

std::mutex& creation_mutex() {
  static std::mutex m;
  return m;
}

Result<VaultKey> from_read(const KeychainRead& read) {
  if (read.kind == KeychainReadKind::error)
    return Status::failure(StatusCode::keychain_unavailable);
  // VaultKey copies kVaultKeySize bytes from a bare pointer, so the length has to be settled
  // first.
  if (read.value.size() != kVaultKeySize) return Status::failure(StatusCode::vault_key_damaged);
  return VaultKey(read.value.data());
}

}  // namespace

Result<VaultKey> get_or_create_vault_key() {
  std::lock_guard creation(creation_mutex());
  {
    KeychainRead existing = keychain_get(kVaultKeyAccount);  // zeroed when it goes out of scope
    if (existing.kind != KeychainReadKind::not_found) return from_read(existing);
  }
  KeychainRead wrapped = keychain_get(kVaultKeyLockedAccount);
  if (wrapped.kind == KeychainReadKind::error)
    return Status::failure(StatusCode::keychain_unavailable);
  // A wrapped key exists: making a new key would orphan every sealed record.
  if (wrapped.kind == KeychainReadKind::found) return Status::failure(StatusCode::locked);

  VaultKey fresh;
  if (getentropy(fresh.data(), fresh.size()) != 0)
    return Status::failure(StatusCode::keychain_write_failed);
  // Looked up again because turn_lock_off writes this account without the creation mutex; a key
  // found now ends the call before the write below.
  KeychainRead again = keychain_get(kVaultKeyAccount);
  if (again.kind == KeychainReadKind::error)
    return Status::failure(StatusCode::keychain_unavailable);
  if (again.kind == KeychainReadKind::found)
    return Status::failure(StatusCode::keychain_item_exists);
  if (Status written = keychain_set(kVaultKeyAccount, fresh.data(), fresh.size()); !written.is_ok())
    return written;
  return fresh;
}

Result<VaultKey> ensure_vault_key() {
  // A held key is returned even with the lock on, which is how seal and open work after an unlock.
  if (std::optional<VaultKey> held = vault_state_copy_key()) return *held;
  if (vault_lock_enabled()) return Status::failure(StatusCode::locked);
  Result<VaultKey> created = get_or_create_vault_key();
  if (!created.ok()) return created;
  vault_state_store_key(*created);
  return created;
}

}  // namespace orvane
