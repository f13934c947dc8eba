#include "src/vault/vault_commands.h"

#include <mutex>

#include "native/keychain/keychain.h"
#include "native/lock/lock.h"
#include "src/lib/command_bodies.h"
#include "src/lib/web_messages.h"
#include "src/settings/settings.h"
#include "src/vault/lock_calls.h"
#include "src/vault/sealed_blob.h"
#include "src/vault/vault_key_store.h"
#include "src/vault/vault_state.h"

namespace orvane {
namespace {

constexpr int32_t kStatusOk = 0, kStatusCancelled = 2;

// "cancelled" for a dismissed prompt, "denied" for every other failure.
std::string owner_failure(int32_t status) {
  return status == kStatusCancelled ? "cancelled" : "denied";
}

// Serialises vault_set_lock calls: each one is a read-check-write over two store items and the
// settings. Held for the whole call; the other vault mutexes are only taken briefly inside it.
std::mutex& set_lock_mutex() {
  static std::mutex m;
  return m;
}

bool vault_key_item_absent() {
  return keychain_get(kVaultKeyAccount).kind == KeychainReadKind::not_found;
}

std::string save_lock_setting(bool on) {
  SettingsUpdate update = update_settings([on](Settings& s) { s.lock = on; });
  return update.saved ? std::string() : update.error;
}

// Lock on through the enclave: only the wrapped item may remain, verified by reading back.
std::string wrap_vault_key(const VaultKey& key, const std::string& reason) {
  LockCallResult wrapped = lock_wrap(key.data(), key.size());
  if (wrapped.status != kStatusOk || wrapped.bytes.empty()) return "lock failed";
  if (std::string error =
          keychain_set(kVaultKeyLockedAccount, wrapped.bytes.data(), wrapped.bytes.size());
      !error.empty())
    return error;
  LockCallResult check = lock_unwrap(wrapped.bytes.data(), wrapped.bytes.size(), reason);
  const bool same = check.status == kStatusOk && check.bytes.size() == kVaultKeySize &&
                    VaultKey(check.bytes.data()) == key;
  if (!same) {
    keychain_delete(kVaultKeyLockedAccount);
    return check.status == kStatusCancelled ? "cancelled" : "lock failed";
  }
  keychain_delete(kVaultKeyAccount);
  // A delete is not reported by the store, so look: a raw key left beside the wrapped one
  // would leave the vault open while it claims to be locked.
  if (!vault_key_item_absent()) {
    if (keychain_set(kVaultKeyAccount, key.data(), key.size()).empty())
      keychain_delete(kVaultKeyLockedAccount);
    return "lock failed";
  }
  return {};
}

// Puts the raw key back after the lock setting could not be saved, so the key stays reachable
// under the setting that is still on disk. The wrapped item goes only once the raw one is back.
void restore_raw_vault_key(const VaultKey& key) {
  if (keychain_set(kVaultKeyAccount, key.data(), key.size()).empty())
    keychain_delete(kVaultKeyLockedAccount);
}

CommandResult turn_lock_on(const std::string& reason) {
  VaultKeyResult key = ensure_vault_key();
  if (!key.ok) return CommandResult::failure(key.error);
  const bool enclave = qx_secure_enclave_available();
  if (enclave) {
    if (std::string error = wrap_vault_key(key.key, reason); !error.empty())
      return CommandResult::failure(error);
  } else if (int32_t status = owner_check(QX_OWNER_LOCK_ON, reason); status != kStatusOk) {
    return CommandResult::failure(owner_failure(status));
  }
  if (std::string error = save_lock_setting(true); !error.empty()) {
    if (enclave) restore_raw_vault_key(key.key);
    return CommandResult::failure(error);
  }
  return CommandResult::success(current_vault_status());
}

CommandResult turn_lock_off(const std::string& reason) {
  if (int32_t status = owner_check(QX_OWNER_LOCK_OFF, reason); status != kStatusOk)
    return CommandResult::failure(owner_failure(status));
  VaultKeyResult key = ensure_vault_key();
  if (!key.ok) return CommandResult::failure(key.error);
  if (std::string error = keychain_set(kVaultKeyAccount, key.key.data(), key.key.size());
      !error.empty())
    return CommandResult::failure(error);
  keychain_delete(kVaultKeyLockedAccount);
  if (std::string error = save_lock_setting(false); !error.empty())
    return CommandResult::failure(error);
  return CommandResult::success(current_vault_status());
}

// The key released by the owner for a locked vault, or why not.
VaultKeyResult unlock_with_owner(const std::string& reason) {
  KeychainRead wrapped = keychain_get(kVaultKeyLockedAccount);
  if (wrapped.kind == KeychainReadKind::error)
    return VaultKeyResult::failure("keychain_unavailable");
  if (wrapped.kind == KeychainReadKind::found) {
    LockCallResult opened = lock_unwrap(wrapped.value.data(), wrapped.value.size(), reason);
    if (opened.status != kStatusOk) return VaultKeyResult::failure(owner_failure(opened.status));
    if (opened.bytes.size() != kVaultKeySize) return VaultKeyResult::failure("unlock failed");
    return VaultKeyResult::of(VaultKey(opened.bytes.data()));
  }
  if (int32_t status = owner_check(QX_OWNER_UNLOCK, reason); status != kStatusOk)
    return VaultKeyResult::failure(owner_failure(status));
  return get_or_create_vault_key();
}

}  // namespace

Json current_vault_status() {
  const Settings settings = load_settings();
  const bool has_key = vault_state_has_key();
  Json status = Json::object();
  status["lockEnabled"] = settings.lock;
  status["locked"] = settings.lock && !has_key;
  status["secureEnclave"] = qx_secure_enclave_available();
  status["biometrics"] = qx_biometrics_available();
  status["lockAfterMinutes"] = settings.lock_after_minutes;
  return status;
}

void lock_now() {
  if (!load_settings().lock) return;
  vault_state_drop_key();
  reload_web_page();
}

void on_sleep(int32_t) {
  lock_now();
}

bool idle_lock_check() {
  const Settings settings = load_settings();
  if (!settings.lock || settings.lock_after_minutes == 0) return false;
  bool held = false;
  double idle = 0;
  with_vault_state_locked([&](bool has_key, const std::function<void()>&) {
    held = has_key;
    if (held) idle = qx_idle_seconds();
  });
  // A NaN idle time compares false and never locks.
  if (!held || !(idle >= static_cast<double>(settings.lock_after_minutes) * 60.0)) return false;
  lock_now();
  return true;
}

CommandResult cmd_vault_status() {
  return CommandResult::success(current_vault_status());
}

CommandResult cmd_vault_unlock(const std::string& reason) {
  if (vault_state_has_key()) return CommandResult::success();
  if (!load_settings().lock) {
    VaultKeyResult key = ensure_vault_key();
    return key.ok ? CommandResult::success() : CommandResult::failure(key.error);
  }
  VaultKeyResult key = unlock_with_owner(reason);
  if (!key.ok) return CommandResult::failure(key.error);
  vault_state_store_key(key.key);
  return CommandResult::success();
}

CommandResult cmd_vault_lock() {
  lock_now();
  return CommandResult::success();
}

CommandResult cmd_vault_set_lock(bool on, const std::string& reason) {
  std::lock_guard serial(set_lock_mutex());
  if (on == load_settings().lock) return CommandResult::success(current_vault_status());
  return on ? turn_lock_on(reason) : turn_lock_off(reason);
}

CommandResult cmd_vault_erase() {
  keychain_delete(kVaultKeyAccount);
  keychain_delete(kVaultKeyLockedAccount);
  with_vault_state_locked([](bool, const std::function<void()>& drop) {
    drop();
    // Still under the VaultState mutex, so no unlock can slip in before the lock is off.
    update_settings([](Settings& s) { s.lock = false; });
  });
  return CommandResult::success();
}

CommandResult cmd_vault_seal(const std::string& plain, const std::string& label) {
  VaultKeyResult key = ensure_vault_key();
  if (!key.ok) return CommandResult::failure(key.error);
  SealNonce nonce{};
  if (!draw_seal_nonce(nonce)) return CommandResult::failure("seal failed");
  TextOrError sealed = seal_blob(key.key, nonce, plain, label);
  if (!sealed.ok()) return CommandResult::failure(sealed.error);
  return CommandResult::success(std::move(sealed.text));
}

CommandResult cmd_vault_open(const std::string& blob, const std::string& label) {
  // The format is checked before the key is touched: malformed stays malformed while locked.
  ParseOutcome parsed = parse_sealed_blob(blob);
  if (!parsed.error.empty()) return CommandResult::failure(parsed.error);
  VaultKeyResult key = ensure_vault_key();
  if (!key.ok) return CommandResult::failure(key.error);
  TextOrError opened = open_parsed_blob(key.key, parsed.blob, label);
  if (!opened.ok()) return CommandResult::failure(opened.error);
  return CommandResult::success(std::move(opened.text));
}

}  // namespace orvane
