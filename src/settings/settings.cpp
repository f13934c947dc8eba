#include "src/settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <mutex>

#include "src/lib/app_state.h"
#include "src/settings/strict_json.h"

namespace orvane {
namespace {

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

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool is_link(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The file's text, or none when it is not a regular file of at most kMaxSettingsFileBytes.
// Opened without following a link and without waiting for a writer: a FIFO or a device in its
// place is refused at once instead of blocking the thread or being read without end.
std::optional<std::string> read_settings_text(const std::filesystem::path& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > static_cast<off_t>(kMaxSettingsFileBytes))
    return std::nullopt;
  // One byte more than the bound tells a file that grew since fstat from one that fits.
  std::string text(kMaxSettingsFileBytes + 1, '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(file.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done > kMaxSettingsFileBytes) return std::nullopt;
  text.resize(done);
  return text;
}

// Caller holds settings_mutex.
std::optional<std::string> save_locked(const Settings& settings) {
  const auto path = settings_path();
  if (!path) return kNoSettingsDir;
  const auto tmp = std::filesystem::path(path->string() + ".tmp");
  // Neither name may lead elsewhere through a link: the file is written where it belongs.
  if (is_link(*path) || is_link(tmp)) return kSettingsWriteFailed;
  // A stale temporary file may be a hard link to another file: its name goes, and the new file
  // is made fresh, so nothing already on disk is ever truncated or written.
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return kSettingsWriteFailed;
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return kSettingsWriteFailed;
  const bool written = write_all(fd, settings_file_text(settings)) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written) return kSettingsWriteFailed;
  if (::rename(tmp.c_str(), path->c_str()) != 0) return kSettingsWriteFailed;
  // Make the rename itself durable; a failure here does not undo the completed write.
  if (int dir = ::open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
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
  if (auto it = j.find("lock"); it != j.end()) {
    if (!it->is_boolean()) return std::nullopt;
    s.lock = it->get<bool>();
  }
  if (auto it = j.find("lockAfterMinutes"); it != j.end()) {
    auto minutes = as_u32(*it);
    if (!minutes) return std::nullopt;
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
  if (!is_channel(s.channel)) s.channel = "beta";
  return s;
}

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

Settings load_settings() {
  const auto path = settings_path();
  if (!path) return {};
  const auto text = read_settings_text(*path);
  if (!text) return {};
  return parse_settings_file(*text).value_or(Settings{});
}

std::optional<std::string> save_settings(const Settings& settings) {
  std::lock_guard lock(settings_mutex());
  return save_locked(settings);
}

SettingsUpdate update_settings(const std::function<void(Settings&)>& change) {
  std::lock_guard lock(settings_mutex());
  Settings settings = load_settings();
  change(settings);
  if (auto error = save_locked(settings)) return {std::nullopt, *error};
  return {settings, {}};
}

std::optional<SettingsPatch> parse_settings_patch(const Json& value, std::string& message) {
  if (!value.is_object()) {
    message = "invalid type: expected struct SettingsPatch";
    return std::nullopt;
  }
  SettingsPatch patch;
  if (auto it = value.find("lockAfterMinutes"); it != value.end() && !it->is_null()) {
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

void apply_settings_patch(Settings& settings, const SettingsPatch& patch) {
  if (patch.lock_after_minutes)
    settings.lock_after_minutes = std::min(*patch.lock_after_minutes, kMaxLockAfterMinutes);
  if (patch.channel && is_channel(*patch.channel)) settings.channel = *patch.channel;
  if (patch.install_on_quit) settings.install_on_quit = *patch.install_on_quit;
}

}  // namespace orvane
