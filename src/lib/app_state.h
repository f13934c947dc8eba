#pragma once
// Process-wide handles filled by setup_app on the main thread. The set-once cells may be read
// from any thread without a lock; main_web_view() is for the main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// Null until setup_app has run.
GtkApplication* global_app_handle();
// The application data folder; empty until setup_app recorded it (or when unresolvable).
std::optional<std::filesystem::path> settings_dir();
// The web view of window "main", or null while that window does not exist. Main thread only.
WebKitWebView* main_web_view();
// The service API base address in effect (the build setting; test builds may override it).
std::string service_base();
// The public web site's base address in effect.
std::string site_base();

// Set-once writers, used by setup_app and by tests; a second set is ignored.
void set_global_app_handle(GtkApplication* app);
void set_settings_dir(const std::filesystem::path& dir);

// The update checks' copy of the application handle, behind its own mutex (held only for the
// swap or the read). The getter returns a new reference (g_object_unref it) or null.
void set_updater_app_handle(GtkApplication* app);
GtkApplication* updater_app_handle_ref();

}  // namespace orvane
