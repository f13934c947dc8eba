#include "src/core/setup_app.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "native/core/parent_window.h"
#include "src/core/app_handles.h"
#include "src/core/app_icon.h"
#include "src/core/main_window.h"
#include "src/core/run_app.h"
#include "src/host_base/app_state.h"
#include "src/host_base/web_messages.h"
#include "src/migrate/container_move.h"
#include "src/reminders/notification_bridge_setup.h"
#include "src/updater/background.h"
#include "src/vault/auto_lock.h"
#if ORVANE_TEST_HOOKS
#include "native/auth/web_auth.h"
#include "src/core/test_hooks/loopback_trust.h"
#endif

namespace orvane {
namespace {

std::optional<bool> main_window_focused() {
  GtkWindow* window = main_window();
  if (!window) return std::nullopt;
  return gtk_window_has_toplevel_focus(window) != FALSE;
}

// After a notification click has activated the application (which made a window if none was
// open), the click's token lets the compositor raise it.
void give_main_window_startup_id(const char* token) {
  GtkWindow* window = main_window();
  if (window && token && *token) gtk_window_set_startup_id(window, token);
}

}  // namespace

std::string application_data_folder() {
  const char* base = g_get_user_data_dir();
  if (!base || !*base) return {};
  return (std::filesystem::path(base) / ORVANE_BUNDLE_ID).string();
}

Status setup_app(GtkApplication* app) {
  set_global_app_handle(app);
  // The units below the shell reach window "main" only through what is registered here.
  set_page_script_delivery(evaluate_in_main_view);
  set_parent_window_lookup(main_window);
#if ORVANE_TEST_HOOKS
  set_auth_context_preparer(trust_test_ca_for_loopback);
#endif

  // Old data must be in its new place before anything (the web context above all) opens it.
  if (std::getenv("HOME")) move_out_of_sandbox_container();

  if (const std::string folder = application_data_folder(); !folder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    set_settings_dir(folder);
  }

  register_reminder_responses(main_window_focused, give_main_window_startup_id);
  load_default_window_icon();

  if (Result<GtkWindow*> window = create_main_window(app); !window.ok()) return window.status();

  start_sleep_watcher();
  start_idle_lock_task();
  set_updater_app_handle(app);
  set_relaunch_into(quit_and_relaunch_into);
  start_background_update_task();
  return Status::ok();
}

}  // namespace orvane
