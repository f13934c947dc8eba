/*
 * Checks how a proxy is chosen from environment variables and desktop settings, and how those
 * settings are read through GSettings. The first test gives choose_proxy a lookup over a map, so
 * the real environment plays no part. The second fills an in-memory backend and passes it to
 * read_system_proxy, so the user's own settings are neither consulted nor changed. The define has
 * to stand before the gsettingsbackend.h include, which does not compile without it.
 */
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "src/session/proxy_choice.h"

namespace orvane {
namespace {

TEST(ProxyChoice, EnvironmentFirstThenSystemSettings) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    SystemProxy system;
    std::string scheme;
    std::string proxy;
    std::string no_proxy;
  };
  const SystemProxy manual{"http://sys:3128", "http://sysweb:3128", "localhost,127.0.0.0/8"};
  // The variable for the scheme goes before ALL_PROXY, and a lower-case name before its upper-case
  // twin. An empty value counts as unset, so an empty https_proxy lets HTTPS_PROXY through. The
  // system settings step in when the environment names no proxy, and then their ignore list comes
  // along; with a proxy from the environment that list is left out, as the last row shows.
  const Case cases[] = {
      {"nothing set", {}, {}, "https", "", ""},
      {"upper case", {{"HTTPS_PROXY", "http://p:1"}}, {}, "https", "http://p:1", ""},
      {"lower case wins",
       {{"HTTPS_PROXY", "http://up:1"}, {"https_proxy", "http://low:1"}},
       {},
       "https",
       "http://low:1",
       ""},
      {"http proxy is not for https", {{"HTTP_PROXY", "http://p:1"}}, {}, "https", "", ""},
      {"http proxy for http", {{"http_proxy", "http://p:1"}}, {}, "http", "http://p:1", ""},
      {"all proxy", {{"ALL_PROXY", "socks5h://s:1"}}, {}, "https", "socks5h://s:1", ""},
      {"https before all",
       {{"ALL_PROXY", "http://all:1"}, {"HTTPS_PROXY", "http://p:1"}},
       {},
       "https",
       "http://p:1",
       ""},
      {"no proxy from env",
       {{"HTTPS_PROXY", "http://p:1"}, {"NO_PROXY", "api.example"}},
       {},
       "https",
       "http://p:1",
       "api.example"},
      {"no proxy lower case",
       {{"HTTPS_PROXY", "http://p:1"}, {"no_proxy", "a"}, {"NO_PROXY", "b"}},
       {},
       "https",
       "http://p:1",
       "a"},
      {"empty value is unset",
       {{"https_proxy", ""}, {"HTTPS_PROXY", "http://p:1"}},
       {},
       "https",
       "http://p:1",
       ""},
      {"system settings", {}, manual, "https", "http://sys:3128", "localhost,127.0.0.0/8"},
      {"system web proxy for http",
       {},
       manual,
       "http",
       "http://sysweb:3128",
       "localhost,127.0.0.0/8"},
      {"environment over system",
       {{"HTTPS_PROXY", "http://p:1"}},
       manual,
       "https",
       "http://p:1",
       ""},
  };
  for (const auto& c : cases) {
    // A variable that is set but empty comes back as an empty string and not as nullopt, so
    // treating it as unset is left to choose_proxy.
    const EnvLookup env = [&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    const ProxyChoice choice = choose_proxy(c.scheme, env, c.system);
    EXPECT_EQ(choice.proxy, c.proxy) << c.what;
    EXPECT_EQ(choice.no_proxy, c.no_proxy) << c.what;
  }
}

TEST(SystemProxy, ReadsTheManualDesktopSettings) {
  GSettingsBackend* backend = g_memory_settings_backend_new();
  // The org.gnome.system.proxy schema must be installed, as GLib aborts the program when it is
  // missing.
  GSettings* proxy = g_settings_new_with_backend("org.gnome.system.proxy", backend);
  GSettings* https = g_settings_get_child(proxy, "https");
  g_settings_set_string(https, "host", "proxy.example");
  g_settings_set_int(https, "port", 3128);
  // The nullptr ends the list, while the empty string before it is a real entry that must be
  // dropped. *.corp.example is expected back as .corp.example.
  const char* ignore[] = {"localhost", "*.corp.example", "", nullptr};
  g_settings_set_strv(proxy, "ignore-hosts", ignore);

  EXPECT_EQ(read_system_proxy(backend).https_proxy, "") << "mode \"none\" sets no proxy";
  g_settings_set_string(proxy, "mode", "manual");
  const SystemProxy read = read_system_proxy(backend);
  EXPECT_EQ(read.https_proxy, "http://proxy.example:3128");
  EXPECT_EQ(read.http_proxy, "") << "no web proxy host set";
  EXPECT_EQ(read.ignore_hosts, "localhost,.corp.example");
  // Host and port are still set, but they count only in manual mode.
  g_settings_set_string(proxy, "mode", "auto");
  EXPECT_EQ(read_system_proxy(backend).https_proxy, "");

  g_object_unref(https);
  g_object_unref(proxy);
  g_object_unref(backend);
}

}  // namespace
}  // namespace orvane
