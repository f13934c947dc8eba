#include "src/vault/vault_key_store.h"

#include <unistd.h>

#include <mutex>

#include "native/keychain/keychain.h"
#include "src/settings/settings.h"
#include "src/vault/vault_state.h"

namespace orvane {
namespace {

std::mutex& creation_mutex() {
  static std::mutex m;
  return m;
}

VaultKeyResult from_read(const KeychainRead& read) {
  if (read.kind == KeychainReadKind::error) return VaultKeyResult::failure("keychain_unavailable");
  if (read.value.size() != kVaultKeySize) return VaultKeyResult::failure("vault key damaged");
  return VaultKeyResult::of(VaultKey(read.value.data()));
}

}  // namespace

VaultKeyResult get_or_create_vault_key() {
  std::lock_guard creation(creation_mutex());
  {
    KeychainRead existing = keychain_get(kVaultKeyAccount);  // zeroed when it goes out of scope
    if (existing.kind != KeychainReadKind::not_found) return from_read(existing);
  }
  KeychainRead wrapped = keychain_get(kVaultKeyLockedAccount);
  if (wrapped.kind == KeychainReadKind::error)
    return VaultKeyResult::failure("keychain_unavailable");
  // A wrapped key exists: making a new key would orphan every sealed record.
  if (wrapped.kind == KeychainReadKind::found) return VaultKeyResult::failure("locked");

  VaultKey fresh;
  if (getentropy(fresh.data(), fresh.size()) != 0)
    return VaultKeyResult::failure("keychain write failed");
  KeychainRead again = keychain_get(kVaultKeyAccount);
  if (again.kind == KeychainReadKind::error) return VaultKeyResult::failure("keychain_unavailable");
  if (again.kind == KeychainReadKind::found) return VaultKeyResult::failure("keychain item exists");
  if (std::string error = keychain_set(kVaultKeyAccount, fresh.data(), fresh.size());
      !error.empty())
    return VaultKeyResult::failure(error);
  return VaultKeyResult::of(fresh);
}

VaultKeyResult ensure_vault_key() {
  if (std::optional<VaultKey> held = vault_state_copy_key()) return VaultKeyResult::of(*held);
  if (load_settings().lock) return VaultKeyResult::failure("locked");
  VaultKeyResult created = get_or_create_vault_key();
  if (!created.ok) return created;
  vault_state_store_key(created.key);
  return created;
}

}  // namespace orvane
