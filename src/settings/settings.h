#pragma once
// The four user settings kept in "settings.json" in the application data folder, and the
// only functions that read and write that file. Reading never fails (any problem gives the
// defaults); every writer goes through update_settings, which holds one process-wide mutex
// from load to save, so overlapping writers never undo each other's change. Any thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "src/host_base/command_result.h"

namespace orvane {

struct Settings {
  bool lock = false;
  std::uint32_t lock_after_minutes = 15;
  std::string channel = "beta";  // "stable" or "beta" after every load
  bool install_on_quit = true;

  bool operator==(const Settings&) const = default;
};

// A partial update from the web client; an absent (or null) field leaves its setting alone.
// `lock` is not part of it: only the vault commands change the lock.
struct SettingsPatch {
  std::optional<std::uint32_t> lock_after_minutes;
  std::optional<std::string> channel;
  std::optional<bool> install_on_quit;
};

inline constexpr std::uint32_t kMaxLockAfterMinutes = 1440;

// The file is six short lines; anything much larger, or nested deeper than any settings value
// needs, is not ours and reads as the defaults.
inline constexpr std::size_t kMaxSettingsFileBytes = 16 * 1024;
inline constexpr std::size_t kMaxSettingsNesting = 64;

// settings_dir() joined with "settings.json"; none while the folder is unknown.
std::optional<std::filesystem::path> settings_path();

// Parses the file's text; none when the whole file is to be rejected (not one JSON object,
// trailing text, a key given twice, a value of the wrong type, past the size or nesting bound).
std::optional<Settings> parse_settings_file(std::string_view text);
// The file's text: pretty JSON, six lines, no newline after the last.
std::string settings_file_text(const Settings& settings);
// The compact object answered to the web client.
Json settings_to_json(const Settings& settings);

// Reads only a regular file (not through a link, never waiting on a FIFO or reading a device)
// of at most kMaxSettingsFileBytes; anything else gives the defaults.
Settings load_settings();
// Writes the file atomically (settings.json.tmp made afresh, fsync, rename): ok, or
// no_settings_dir or settings_write_failed. Takes the settings mutex.
Status save_settings(const Settings& settings);

// Load, change, save under the settings mutex: the settings as saved, or save_settings' failure
// when nothing was saved. `change` must not take other locks that a settings writer may hold.
Result<Settings> update_settings(const std::function<void(Settings&)>& change);

// Reads the `patch` argument; none with `message` set when a field has the wrong type
// (for example a negative or fractional lockAfterMinutes).
std::optional<SettingsPatch> parse_settings_patch(const Json& value, std::string& message);
// Applies a patch: lockAfterMinutes clamped to 1440, channel only when exactly "stable" or
// "beta", installOnQuit as given.
void apply_settings_patch(Settings& settings, const SettingsPatch& patch);

}  // namespace orvane
