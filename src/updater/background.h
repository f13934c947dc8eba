#pragma once
// Background update checks, started by setup_app.
namespace orvane {
void start_background_update_task();
// The menu's "Check for Updates…": starts one check on the asynchronous runtime and returns at
// once. Main thread.
void start_menu_update_check();
}  // namespace orvane

namespace orvane {
// Exit with installOnQuit set: installs a pending downloaded update once (unless running from
// a translocated path); never relaunches. Main thread, during shutdown.
void install_pending_update_on_exit();
}  // namespace orvane
