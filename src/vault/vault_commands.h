#pragma once
// The vault's commands and the locking entry points. The command bodies themselves
// (cmd_vault_*) are declared in src/host_base/command_bodies.h. Threads: lock_now and on_sleep may
// be called from any thread (the page reload is handed to the shell's delivery); idle_lock_check
// runs on the idle-lock worker.
#include <cstdint>

#include "src/host_base/command_result.h"

namespace orvane {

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
