/*
 * Connects one process-wide `Updater` to its surroundings: the feed address, the running version,
 * the signing key, the fetcher and the install root. The background thread, the menu, the exit
 * path and the web commands all go through that same object. The relaunch callback is kept apart
 * from it under its own mutex, and is called only after a successful install.
 */
#include "src/updater/background.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "native/core/strict_base64.h"
#include "src/host_base/app_state.h"
#include "src/host_base/async_runtime.h"
#include "src/host_base/web_message_types.h"
#include "src/host_base/web_messages.h"
#include "src/settings/settings.h"
#include "src/updater/update_check.h"
#include "src/updater/update_commands.h"

namespace orvane {
namespace {

// 21600 seconds are six hours.
constexpr std::chrono::seconds kCheckInterval{21'600};

std::optional<std::filesystem::path> running_executable() {
  char path[PATH_MAX];
  // readlink writes no terminating NUL, so the string below is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::nullopt;
  return std::filesystem::path(std::string(path, static_cast<size_t>(length)));
}

// The key is wrapped twice: base64 around the text of a minisign key file, which is then parsed.
// None when either step fails.
std::optional<MinisignKey> signing_key() {
  std::string encoded = ORVANE_UPDATE_PUBKEY;
#if ORVANE_TEST_HOOKS
  if (const char* key = std::getenv("ORVANE_TEST_UPDATE_PUBKEY"); key && *key) encoded = key;
#endif
  const auto file = base64_decode_strict(encoded);
  if (!file) return std::nullopt;
  return parse_minisign_key(std::string(file->begin(), file->end()));
}

std::string loopback_ca_file() {
#if ORVANE_TEST_HOOKS
  if (const char* path = std::getenv("ORVANE_TEST_CA"); path && *path) return path;
#endif
  return {};
}

UpdateEnvironment process_environment() {
  UpdateEnvironment env;
  env.feed_base = download_host() + "/mac";
  env.running_version = ORVANE_VERSION;
  // A function, not a value: each call reads the settings file again, so a changed channel shows
  // without rebuilding the environment. The version and key are fixed when it is built.
  env.channel_setting = [] { return load_settings().channel; };
  env.signing_key = signing_key();
  // `ca` is worked out once, when the lambda is made, and kept by value.
  env.fetch = [ca = loopback_ca_file()](const std::string& url, const FetchLimits& limits) {
    return fetch_update_file(url, limits, ca);
  };
  env.install_root = []() -> std::optional<std::filesystem::path> {
    const auto exe = running_executable();
    return exe ? install_root_of(*exe) : std::nullopt;
  };
  return env;
}

std::mutex g_relaunch_mutex;
std::function<void(const std::filesystem::path&)> g_relaunch;

void announce_if_ready(const UpdateStatus& status) {
  if (status.state == "ready" && status.version) {
    send_to_web(WebMessage::update_ready(*status.version, status.can_install));
  }
}

}  // namespace

Updater& process_updater() {
  // Built by whichever caller comes first; the language makes this initialisation thread-safe, so
  // the environment is gathered once.
  static Updater updater(process_environment());
  return updater;
}

void start_background_update_task() {
  static std::once_flag once;
  // Later calls do nothing, so a single loop runs. Its first check starts at once, and the thread
  // is detached because the loop has no end.
  std::call_once(once, [] {
    std::thread([] {
      for (;;) {
        announce_if_ready(process_updater().check());
        std::this_thread::sleep_for(kCheckInterval);  // counted from the end of the check
      }
    }).detach();
  });
}

void start_menu_update_check() {
  // Sends the outcome whatever it is, while the background loop speaks up only when an update is
  // ready.
  spawn_async([] {
    send_to_web(WebMessage::update_checked(update_status_json(process_updater().check())));
  });
}

void install_pending_update_on_exit() {
  process_updater().install_at_exit();
}

void set_relaunch_into(std::function<void(const std::filesystem::path&)> relaunch) {
  std::lock_guard lock(g_relaunch_mutex);
  g_relaunch = std::move(relaunch);
}

CommandResult cmd_update_check() {
  return CommandResult::success(update_status_json(process_updater().check()));
}

CommandResult cmd_update_status() {
  // Reports the state already held, without starting a check.
  return CommandResult::success(update_status_json(process_updater().status()));
}

CommandResult cmd_update_install() {
  Updater& updater = process_updater();
  if (Status installed = updater.install(); !installed.is_ok()) return installed;
  // /proc/self/exe still names the old version; the new one is under `current`.
  const auto exe = running_executable();
  const auto root = exe ? install_root_of(*exe) : std::nullopt;
  std::function<void(const std::filesystem::path&)> relaunch;
  {
    std::lock_guard lock(g_relaunch_mutex);
    // Copied under the lock and called after its release, so the callback may itself call
    // set_relaunch_into without a deadlock.
    relaunch = g_relaunch;
  }
  // Without a root or a callback the install still counts as a success; only the relaunch is left
  // out.
  if (root && relaunch) relaunch(*root / "current" / "bin" / "orvane");
  return CommandResult::success(nullptr);
}

}  // namespace orvane
