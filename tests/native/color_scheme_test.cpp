// The colour-scheme watcher with no session bus, so GSettings decides: its first answer and
// its live changes, read through the in-memory settings backend.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "native/misc/qx_misc.h"
#include "tests/time_scale.h"

namespace {

std::vector<int32_t> g_reports;

void record(int32_t scheme) {
  g_reports.push_back(scheme);
}

// Runs the default main context until `count` reports arrived or two seconds (scaled) passed.
void wait_for_reports(size_t count) {
  const gint64 deadline =
      g_get_monotonic_time() + orvane::testing::scaled(std::chrono::seconds(2)).count() * 1000;
  while (g_reports.size() < count && g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, FALSE);
}

bool has_interface_schema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)
             : nullptr;
  const bool found = schema && g_settings_schema_has_key(schema, "color-scheme");
  if (schema) g_settings_schema_unref(schema);
  return found;
}

TEST(ColorScheme, FollowsGSettingsWithoutAPortal) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  // Another test of this program points the data folders at an empty place; the schemas are
  // in the system's.
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  const std::string saved = data_dirs ? data_dirs : "";
  setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
  struct Restore {
    std::string value;
    ~Restore() { setenv("XDG_DATA_DIRS", value.c_str(), 1); }
  } restore{saved};
  if (!has_interface_schema()) GTEST_SKIP() << "gsettings-desktop-schemas is not installed";

  qx_watch_color_scheme(record);
  wait_for_reports(1);
  ASSERT_EQ(g_reports, std::vector<int32_t>{0});

  GSettings* settings = g_settings_new("org.gnome.desktop.interface");
  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  wait_for_reports(2);
  g_settings_set_string(settings, "color-scheme", "prefer-light");
  wait_for_reports(3);
  g_settings_set_string(settings, "color-scheme", "default");
  wait_for_reports(4);
  g_object_unref(settings);
  EXPECT_EQ(g_reports, (std::vector<int32_t>{0, 1, 2, 0}));

  qx_watch_color_scheme(record);  // a second call is ignored
  EXPECT_EQ(g_reports.size(), 4u);
}

}  // namespace
