#pragma once
// The vault's command bodies and the locking entry points. Threads: lock_now and on_sleep may
// be called from any thread (the page reload is handed to the shell's delivery); idle_lock_check
// runs on the idle-lock worker.
#include <cstdint>
#include <string>

#include "src/host_base/command_result.h"

namespace orvane {

CommandResult cmd_vault_status();
CommandResult cmd_vault_unlock(const std::string& reason);  // async
CommandResult cmd_vault_lock();
CommandResult cmd_vault_set_lock(bool on, const std::string& reason);  // async
CommandResult cmd_vault_erase();
CommandResult cmd_vault_seal(const std::string& plain, const std::string& label);
CommandResult cmd_vault_open(const std::string& blob, const std::string& label);

// VaultStatus: lockEnabled, locked, secureEnclave, biometrics, lockAfterMinutes, in this order.
Json current_vault_status();
// Drops the key and reloads window "main"'s page, only while the lock is on. True when it did.
bool lock_now();
// Handed to qx_watch_sleep: every kind (1 sleep, 2 screen lock or session switch) locks.
void on_sleep(int32_t kind);
// One round of the idle-lock task: locks when the lock is on, lockAfterMinutes is not 0, a key
// is held and the idle time has reached lockAfterMinutes minutes. True when it locked.
bool idle_lock_check();

}  // namespace orvane
