#include "src/vault/vault_commands.h"

#include <mutex>

#include "native/keychain/keychain.h"
#include "native/lock/lock.h"
#include "src/host_base/web_messages.h"
#include "src/settings/settings.h"
#include "src/vault/lock_calls.h"
#include "src/vault/lock_flag.h"
#include "src/vault/sealed_blob.h"
#include "src/vault/vault_key_store.h"
#include "src/vault/vault_state.h"

namespace orvane {
namespace {

// "cancelled" for a dismissed prompt, "denied" for every other failure.
Status owner_failure(const Status& status) {
  return Status::failure(status.code() == StatusCode::cancelled ? StatusCode::cancelled
                                                                : StatusCode::denied);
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

Status save_lock_setting(bool on) {
  return update_settings([on](Settings& s) { s.lock = on; }).status();
}

// Lock on through the enclave: only the wrapped item may remain, verified by reading back.
Status wrap_vault_key(const VaultKey& key, const std::string& reason) {
  const Status lock_failed = Status::failure(StatusCode::lock_failed);
  Result<SecretBytes> wrapped = lock_wrap(key.data(), key.size());
  if (!wrapped.ok() || wrapped->empty()) return lock_failed;
  if (Status written = keychain_set(kVaultKeyLockedAccount, wrapped->data(), wrapped->size());
      !written.is_ok())
    return written;
  Result<SecretBytes> check = lock_unwrap(wrapped->data(), wrapped->size(), reason);
  const bool same = check.ok() && check->size() == kVaultKeySize && VaultKey(check->data()) == key;
  if (!same) {
    keychain_delete(kVaultKeyLockedAccount);
    return check.status().code() == StatusCode::cancelled ? check.status() : lock_failed;
  }
  keychain_delete(kVaultKeyAccount);
  // A delete is not reported by the store, so look: a raw key left beside the wrapped one
  // would leave the vault open while it claims to be locked.
  if (!vault_key_item_absent()) {
    if (keychain_set(kVaultKeyAccount, key.data(), key.size()).is_ok())
      keychain_delete(kVaultKeyLockedAccount);
    return lock_failed;
  }
  return Status::ok();
}

// Puts the raw key back after the lock setting could not be saved, so the key stays reachable
// under the setting that is still on disk. The wrapped item goes only once the raw one is back.
void restore_raw_vault_key(const VaultKey& key) {
  if (keychain_set(kVaultKeyAccount, key.data(), key.size()).is_ok())
    keychain_delete(kVaultKeyLockedAccount);
}

CommandResult turn_lock_on(const std::string& reason) {
  Result<VaultKey> key = ensure_vault_key();
  if (!key.ok()) return key.status();
  const bool enclave = qx_secure_enclave_available();
  if (enclave) {
    if (Status wrapped = wrap_vault_key(*key, reason); !wrapped.is_ok()) return wrapped;
  } else if (Status owner = owner_check(QX_OWNER_LOCK_ON, reason); !owner.is_ok()) {
    return owner_failure(owner);
  }
  // The store item first: from then on no edit of the settings file lowers the lock.
  Status saved = mark_vault_lock_on();
  if (saved.is_ok()) saved = save_lock_setting(true);
  if (!saved.is_ok()) {
    keychain_delete(kVaultLockOnAccount);
    if (enclave) restore_raw_vault_key(*key);
    return saved;
  }
  return CommandResult::success(current_vault_status());
}

CommandResult turn_lock_off(const std::string& reason) {
  if (Status owner = owner_check(QX_OWNER_LOCK_OFF, reason); !owner.is_ok())
    return owner_failure(owner);
  Result<VaultKey> key = ensure_vault_key();
  if (!key.ok()) return key.status();
  if (Status written = keychain_set(kVaultKeyAccount, key->data(), key->size()); !written.is_ok())
    return written;
  keychain_delete(kVaultKeyLockedAccount);
  // The file first: while the store item remains, the lock stays on whatever the file says.
  if (Status saved = save_lock_setting(false); !saved.is_ok()) return saved;
  if (Status cleared = clear_vault_lock_mark(); !cleared.is_ok()) return cleared;
  return CommandResult::success(current_vault_status());
}

// The key released by the owner for a locked vault, or why not.
Result<VaultKey> unlock_with_owner(const std::string& reason) {
  KeychainRead wrapped = keychain_get(kVaultKeyLockedAccount);
  if (wrapped.kind == KeychainReadKind::error)
    return Status::failure(StatusCode::keychain_unavailable);
  if (wrapped.kind == KeychainReadKind::found) {
    Result<SecretBytes> opened = lock_unwrap(wrapped.value.data(), wrapped.value.size(), reason);
    if (!opened.ok()) return owner_failure(opened.status());
    if (opened->size() != kVaultKeySize) return Status::failure(StatusCode::unlock_failed);
    return VaultKey(opened->data());
  }
  if (Status owner = owner_check(QX_OWNER_UNLOCK, reason); !owner.is_ok())
    return owner_failure(owner);
  return get_or_create_vault_key();
}

}  // namespace

Json current_vault_status() {
  const Settings settings = load_settings();
  const bool lock = vault_lock_enabled();
  const bool has_key = vault_state_has_key();
  Json status = Json::object();
  status["lockEnabled"] = lock;
  status["locked"] = lock && !has_key;
  status["secureEnclave"] = qx_secure_enclave_available();
  status["biometrics"] = qx_biometrics_available();
  status["lockAfterMinutes"] = settings.lock_after_minutes;
  return status;
}

bool lock_now() {
  if (!vault_lock_enabled()) return false;
  vault_state_drop_key();
  reload_web_page();
  return true;
}

void on_sleep(int32_t) {
  lock_now();
}

bool idle_lock_check() {
  const Settings settings = load_settings();
  if (settings.lock_after_minutes == 0 || !vault_lock_enabled()) return false;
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
  if (!vault_lock_enabled()) {
    Result<VaultKey> key = ensure_vault_key();
    return key.ok() ? CommandResult::success() : CommandResult::failure(key.status());
  }
  Result<VaultKey> key = unlock_with_owner(reason);
  if (!key.ok()) return key.status();
  vault_state_store_key(*key);
  return CommandResult::success();
}

CommandResult cmd_vault_lock() {
  (void)lock_now();
  return CommandResult::success();
}

CommandResult cmd_vault_set_lock(bool on, const std::string& reason) {
  std::lock_guard serial(set_lock_mutex());
  if (on == vault_lock_enabled()) return CommandResult::success(current_vault_status());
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
  // After the file: a file still saying "on" would write the item again.
  keychain_delete(kVaultLockOnAccount);
  return CommandResult::success();
}

CommandResult cmd_vault_seal(const std::string& plain, const std::string& label) {
  Result<VaultKey> key = ensure_vault_key();
  if (!key.ok()) return key.status();
  SealNonce nonce{};
  if (!draw_seal_nonce(nonce)) return CommandResult::failure(StatusCode::seal_failed);
  Result<std::string> sealed = seal_blob(*key, nonce, plain, label);
  if (!sealed.ok()) return sealed.status();
  return CommandResult::success(std::move(*sealed));
}

CommandResult cmd_vault_open(const std::string& blob, const std::string& label) {
  // The format is checked before the key is touched: malformed stays malformed while locked.
  Result<ParsedSealedBlob> parsed = parse_sealed_blob(blob);
  if (!parsed.ok()) return parsed.status();
  Result<VaultKey> key = ensure_vault_key();
  if (!key.ok()) return key.status();
  Result<std::string> opened = open_parsed_blob(*key, *parsed, label);
  if (!opened.ok()) return opened.status();
  return CommandResult::success(std::move(*opened));
}

}  // namespace orvane
