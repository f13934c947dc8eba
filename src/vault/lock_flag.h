#pragma once
// Whether the vault lock is on. The fact is kept in the secret store (item "vault-lock-on", or
// the wrapped key itself), where editing, emptying or removing settings.json cannot lower it;
// the settings file's `lock` may only raise it. Only the vault commands, after the owner check,
// take the item away. Blocking store calls; any thread; caches nothing.
#include "src/base/status.h"

namespace orvane {

inline constexpr const char* kVaultLockOnAccount = "vault-lock-on";

// On when the store holds the lock item or a wrapped key, or the settings file says so (a lock
// turned on by an earlier version: the item is written then). While the store cannot be read
// the settings file decides; the key cannot be read from the store then either.
bool vault_lock_enabled();
// Writes the lock item: ok or keychain_write_failed.
Status mark_vault_lock_on();
// Removes the lock item and looks that it is gone: ok, or lock_failed while it remains.
Status clear_vault_lock_mark();

}  // namespace orvane
