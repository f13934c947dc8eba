#include "src/vault/auto_lock.h"

namespace orvane {
void start_sleep_watcher() {}
void start_idle_lock_task() {}
}  // namespace orvane
