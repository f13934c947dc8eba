#include "src/host_base/app_state.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace orvane {
namespace {

// Set-once cell: the value is written before the flag is released, so a reader that sees the
// flag also sees the value, without a lock.
std::once_flag g_settings_dir_once;
std::atomic<bool> g_settings_dir_set{false};
std::filesystem::path g_settings_dir;

std::string base_from(const char* test_override_name, const char* built_in) {
#if ORVANE_TEST_HOOKS
  if (const char* value = std::getenv(test_override_name); value && *value) {
    std::string base = value;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
  }
#else
  (void)test_override_name;
#endif
  return built_in;
}

}  // namespace

std::optional<std::filesystem::path> settings_dir() {
  if (!g_settings_dir_set.load(std::memory_order_acquire)) return std::nullopt;
  return g_settings_dir;
}

void set_settings_dir(const std::filesystem::path& dir) {
  std::call_once(g_settings_dir_once, [&] {
    g_settings_dir = dir;
    g_settings_dir_set.store(true, std::memory_order_release);
  });
}

std::string service_base() {
  return base_from("ORVANE_SERVICE_BASE", ORVANE_SERVICE_BASE);
}
std::string site_base() {
  return base_from("ORVANE_SITE_BASE", ORVANE_SITE_BASE);
}
std::string download_host() {
  return base_from("ORVANE_DOWNLOAD_HOST", ORVANE_DOWNLOAD_HOST);
}

}  // namespace orvane
