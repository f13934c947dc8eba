/*
 * Checks that the service and site base addresses come from environment variables with a built-in
 * fallback, and that the settings folder keeps the first value it is given.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/host_base/app_state.h"

namespace orvane {
namespace {

TEST(AppState, BaseAddressesTakeTheTestOverrideOnlyWhenSet) {
  struct Case {
    const char* value;  // null: unset
    std::string service;
  };
  // A variable that is set but empty counts as unset, and trailing slashes are dropped.
  const std::vector<Case> cases = {
      {nullptr, ORVANE_SERVICE_BASE},
      {"", ORVANE_SERVICE_BASE},
      {"https://127.0.0.1:4431", "https://127.0.0.1:4431"},
      {"https://127.0.0.1:4431//", "https://127.0.0.1:4431"},
  };
  for (const auto& c : cases) {
    if (c.value)
      setenv("ORVANE_SERVICE_BASE", c.value, 1);
    else
      unsetenv("ORVANE_SERVICE_BASE");
    EXPECT_EQ(service_base(), c.service) << (c.value ? c.value : "(unset)");
  }
  unsetenv("ORVANE_SERVICE_BASE");
  unsetenv("ORVANE_SITE_BASE");
  EXPECT_EQ(site_base(), ORVANE_SITE_BASE);
  setenv("ORVANE_SITE_BASE", "https://localhost:9", 1);
  EXPECT_EQ(site_base(), "https://localhost:9");
  unsetenv("ORVANE_SITE_BASE");
}

TEST(AppState, TheSettingsFolderIsSetOnce) {
  // Has to run before the first set_settings_dir: the folder is process-wide and nothing here
  // resets it.
  EXPECT_EQ(settings_dir(), std::nullopt);
  set_settings_dir("/tmp/first");
  set_settings_dir("/tmp/second");
  EXPECT_EQ(settings_dir(), std::filesystem::path("/tmp/first"));
}

}  // namespace
}  // namespace orvane
