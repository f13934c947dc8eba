/*
 * Keeps one optional key for the whole process, with each access function taking the mutex for its
 * own call. A check and a later change are therefore two separate steps unless both run inside
 * with_vault_state_locked.
 */
#include "src/vault/vault_state.h"

#include <mutex>

namespace orvane {
namespace {

struct VaultState {
  std::mutex mutex;
  std::optional<VaultKey> key;  // VaultKey zeroes itself when reset or replaced
};

VaultState& state() {
  static VaultState s;
  return s;
}

}  // namespace

std::optional<VaultKey> vault_state_copy_key() {
  std::lock_guard lock(state().mutex);
  return state().key;
}

bool vault_state_has_key() {
  std::lock_guard lock(state().mutex);
  return state().key.has_value();
}

void vault_state_store_key(const VaultKey& key) {
  std::lock_guard lock(state().mutex);
  state().key.reset();
  state().key.emplace(key);
}

void vault_state_drop_key() {
  std::lock_guard lock(state().mutex);
  state().key.reset();
}

void with_vault_state_locked(
    const std::function<void(bool has_key, const std::function<void()>& drop)>& fn) {
  std::lock_guard lock(state().mutex);
  // The drop callback resets the key directly: vault_state_drop_key would lock the same
  // non-recursive mutex again.
  fn(state().key.has_value(), [] { state().key.reset(); });
}

}  // namespace orvane
