#pragma once
// The application's one updater: its checks in the background (at start, then every six
// hours), the menu's check, the install at quit, and the hand-over to a relaunch.
#include <filesystem>
#include <functional>

namespace orvane {

class Updater;

// The process's updater, built on first use from the build settings (test builds also read
// ORVANE_DOWNLOAD_HOST, ORVANE_TEST_UPDATE_PUBKEY and ORVANE_TEST_CA).
Updater& process_updater();

// Started once by setup_app.
void start_background_update_task();

// The menu item's check: one check on a worker, then "update-checked" with its status.
void start_menu_update_check();

// Exit with installOnQuit set: installs a pending downloaded update once (unless it cannot be
// installed here); never relaunches. Main thread, during shutdown.
void install_pending_update_on_exit();

// How the shell leaves after an install: quit through the main loop (so the web data is
// written out), then start `executable`. Set by setup_app; called from a worker.
void set_relaunch_into(std::function<void(const std::filesystem::path& executable)> relaunch);

}  // namespace orvane
