#pragma once
// Shared set-up for vault tests: one settings folder per test process (the folder is set
// once), written fresh by each test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "src/host_base/app_state.h"
#include "src/settings/settings.h"

namespace orvane::testing {

inline const std::filesystem::path& vault_test_settings_dir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-vault-XXXXXX").string();
    std::filesystem::path made = mkdtemp(pattern.data());
    set_settings_dir(made);
    return made;
  }();
  return dir;
}

inline void write_lock_settings(bool lock, std::uint32_t minutes = 15) {
  vault_test_settings_dir();
  Settings s;
  s.lock = lock;
  s.lock_after_minutes = minutes;
  save_settings(s);
}

}  // namespace orvane::testing
