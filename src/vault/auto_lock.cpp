#include "src/vault/auto_lock.h"

#include <chrono>
#include <thread>

#include "native/lock/lock.h"
#include "src/host_base/async_runtime.h"
#include "src/vault/vault_commands.h"

namespace orvane {

void start_sleep_watcher() {
  qx_watch_sleep(on_sleep);
}

void start_idle_lock_task() {
  // Never ends: the first check comes 30 s after start-up.
  spawn_async([] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(30));
      idle_lock_check();
    }
  });
}

}  // namespace orvane
