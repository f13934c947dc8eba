#pragma once
// VaultState: the in-memory vault key, process-wide, behind its own mutex. The mutex is held only
// for the moment of reading, storing or dropping the key (and, through with_vault_state_locked,
// for the idle check and the erase). It is never held together with the key-creation mutex.
#include <functional>
#include <optional>

#include "src/vault/vault_key.h"

namespace orvane {

// A copy of the key when one is held.
std::optional<VaultKey> vault_state_copy_key();
bool vault_state_has_key();
// Stores the key, zeroing any key held before.
void vault_state_store_key(const VaultKey& key);
// Zeroes and drops the key.
void vault_state_drop_key();
// Runs fn with the VaultState mutex held; fn gets whether a key is held and may drop it.
void with_vault_state_locked(
    const std::function<void(bool has_key, const std::function<void()>& drop)>& fn);

}  // namespace orvane
