/*
 * Turns the settings file into a `Settings` value and back, and applies partial updates to it.
 * Reading goes from a bounded file through strict JSON to typed fields, and a failure on the way
 * ends in the defaults. Writers share one mutex, which update_settings holds over load, change and
 * save. A patch is handled in two steps: parsing reports wrong types, applying then limits or
 * ignores values that are out of range.
 */
#include "src/settings/settings.h"

#include <limits>
#include <mutex>

#include "native/core/atomic_file.h"
#include "src/host_base/app_state.h"
#include "src/settings/strict_json.h"

namespace orvane {
namespace {

// Made on first use, so it does not depend on the order in which statics are initialised. It is
// not recursive: a `change` callback that calls save_settings or update_settings would lock it
// twice.
std::mutex& settings_mutex() {
  static std::mutex mutex;
  return mutex;
}

bool is_channel(const std::string& text) {
  return text == "stable" || text == "beta";
}

// An unsigned 32-bit integer written as a JSON integer: not negative, not fractional (15.0
// included), not above 4294967295.
std::optional<std::uint32_t> as_u32(const Json& v) {
  // The library also answers true to is_number_integer for unsigned values, so they are dealt with
  // first: 4294967296 is refused here. The signed branch below sees negative numbers and values
  // built from signed ints. 15.0 is a float and matches neither.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(n);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && n <= std::numeric_limits<std::uint32_t>::max())
      return static_cast<std::uint32_t>(n);
  }
  return std::nullopt;
}

// Caller holds settings_mutex.
Status save_locked(const Settings& settings) {
  const auto path = settings_path();
  if (!path) return Status::failure(StatusCode::no_settings_dir);
  if (!write_file_atomically(*path, settings_file_text(settings)))
    return Status::failure(StatusCode::settings_write_failed);
  return Status::ok();
}

}  // namespace

std::optional<std::filesystem::path> settings_path() {
  auto dir = settings_dir();
  if (!dir) return std::nullopt;
  return *dir / "settings.json";
}

std::optional<Settings> parse_settings_file(std::string_view text) {
  if (text.size() > kMaxSettingsFileBytes) return std::nullopt;
  auto parsed = parse_json_rejecting_duplicates(text, kMaxSettingsNesting);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  Settings s;
  const Json& j = *parsed;
  // An absent key keeps its default, while a wrong type, null included, rejects the whole file.
  // {"lock":true} therefore gives lock on, 15 minutes, "beta" and installOnQuit true.
  if (auto it = j.find("lock"); it != j.end()) {
    if (!it->is_boolean()) return std::nullopt;
    s.lock = it->get<bool>();
  }
  if (auto it = j.find("lockAfterMinutes"); it != j.end()) {
    auto minutes = as_u32(*it);
    if (!minutes) return std::nullopt;
    // Kept as written; the 1440 cap belongs to apply_settings_patch.
    s.lock_after_minutes = *minutes;
  }
  if (auto it = j.find("channel"); it != j.end()) {
    if (!it->is_string()) return std::nullopt;
    s.channel = it->get<std::string>();
  }
  if (auto it = j.find("installOnQuit"); it != j.end()) {
    if (!it->is_boolean()) return std::nullopt;
    s.install_on_quit = it->get<bool>();
  }
  // An unknown channel name is not an error: it falls back to "beta" and the other settings
  // survive.
  if (!is_channel(s.channel)) s.channel = "beta";
  return s;
}

// Also the source of the file's text, so these keys must stay the ones parse_settings_file looks
// up.
Json settings_to_json(const Settings& s) {
  Json j = Json::object();
  j["lock"] = s.lock;
  j["lockAfterMinutes"] = s.lock_after_minutes;
  j["channel"] = s.channel;
  j["installOnQuit"] = s.install_on_quit;
  return j;
}

std::string settings_file_text(const Settings& settings) {
  // Bad UTF-8 in a text is replaced rather than thrown from dump.
  return settings_to_json(settings).dump(2, ' ', false, Json::error_handler_t::replace);
}

// Takes no lock, because update_settings calls it with the mutex already held. A reader outside
// the mutex still gets a whole file, since writers replace it by rename.
Settings load_settings() {
  const auto path = settings_path();
  if (!path) return {};
  const auto text = read_regular_file(*path, kMaxSettingsFileBytes);
  if (!text) return {};
  return parse_settings_file(*text).value_or(Settings{});
}

Status save_settings(const Settings& settings) {
  std::lock_guard lock(settings_mutex());
  return save_locked(settings);
}

Result<Settings> update_settings(const std::function<void(Settings&)>& change) {
  std::lock_guard lock(settings_mutex());
  Settings settings = load_settings();
  change(settings);
  if (Status saved = save_locked(settings); !saved.is_ok()) return saved;
  return settings;
}

std::optional<SettingsPatch> parse_settings_patch(const Json& value, std::string& message) {
  if (!value.is_object()) {
    message = "invalid type: expected struct SettingsPatch";
    return std::nullopt;
  }
  SettingsPatch patch;
  if (auto it = value.find("lockAfterMinutes"); it != value.end() && !it->is_null()) {
    // Absent and null were ruled out above, so an empty result here can only mean a bad value.
    patch.lock_after_minutes = as_u32(*it);
    if (!patch.lock_after_minutes) {
      message = "invalid value: lockAfterMinutes, expected u32";
      return std::nullopt;
    }
  }
  if (auto it = value.find("channel"); it != value.end() && !it->is_null()) {
    if (!it->is_string()) {
      message = "invalid type: channel, expected a string";
      return std::nullopt;
    }
    patch.channel = it->get<std::string>();
  }
  if (auto it = value.find("installOnQuit"); it != value.end() && !it->is_null()) {
    if (!it->is_boolean()) {
      message = "invalid type: installOnQuit, expected a boolean";
      return std::nullopt;
    }
    patch.install_on_quit = it->get<bool>();
  }
  return patch;
}

// Out-of-range input is not an error here: 5000 minutes becomes 1440, 0 stays 0, and a channel
// such as "nightly" leaves the current one in place.
void apply_settings_patch(Settings& settings, const SettingsPatch& patch) {
  if (patch.lock_after_minutes)
    settings.lock_after_minutes = std::min(*patch.lock_after_minutes, kMaxLockAfterMinutes);
  if (patch.channel && is_channel(*patch.channel)) settings.channel = *patch.channel;
  if (patch.install_on_quit) settings.install_on_quit = *patch.install_on_quit;
}

}  // namespace orvane
