#pragma once
// Auto-lock hooks started by setup_app on the main thread.
namespace orvane {
// Subscribes to sleep, screen lock and session switch; the vault locks on each.
void start_sleep_watcher();
// Starts the idle-lock task (every 30 s) on a worker thread.
void start_idle_lock_task();
}  // namespace orvane
