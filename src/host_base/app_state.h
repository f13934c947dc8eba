#pragma once
// Process-wide values that the units below the shell read: the settings folder, filled once by
// setup_app on the main thread, and the base addresses in effect. Free of GTK and WebKit, so
// settings, vault and session code can include it. Any thread; the set-once cell is read
// without a lock. The shell's own handles (application, windows) are in app_handles.h.
#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// The application data folder; empty until setup_app recorded it (or when unresolvable).
std::optional<std::filesystem::path> settings_dir();
// The service API base address in effect (the build setting; test builds may override it).
std::string service_base();
// The public web site's base address in effect.
std::string site_base();
// The download host in effect: update feeds live under it, at "/mac".
std::string download_host();

// Set-once writer, used by setup_app and by tests; a second set is ignored.
void set_settings_dir(const std::filesystem::path& dir);

}  // namespace orvane
