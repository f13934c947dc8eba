/*
 * Picks a proxy from two sources. choose_proxy asks the environment through the lookup it is given
 * and falls back to the desktop values its caller passes in; read_system_proxy produces those
 * values from GSettings, already in the form the client needs. The two sources are never mixed:
 * whichever supplies the proxy also supplies the list of exceptions.
 */
#include "src/session/proxy_choice.h"

#include <gio/gio.h>

#include <string>

namespace orvane {
namespace {

// An empty value counts as unset, so an empty https_proxy still lets HTTPS_PROXY decide.
std::optional<std::string> first_set(const EnvLookup& env, const char* lower, const char* upper) {
  for (const char* name : {lower, upper}) {
    if (auto value = env(name); value && !value->empty()) return value;
  }
  return std::nullopt;
}

// "host:port" of one GSettings child ("org.gnome.system.proxy.https"); empty when unset.
std::string manual_proxy(GSettings* proxy, const char* child_name) {
  GSettings* child = g_settings_get_child(proxy, child_name);
  gchar* host = g_settings_get_string(child, "host");
  const int port = g_settings_get_int(child, "port");
  std::string out;
  // Both parts are required: a host with port 0 counts as unset and gives an empty string.
  if (host && *host && port > 0) out = "http://" + std::string(host) + ":" + std::to_string(port);
  g_free(host);
  g_object_unref(child);
  return out;
}

}  // namespace

ProxyChoice choose_proxy(std::string_view url_scheme, const EnvLookup& env,
                         const SystemProxy& system) {
  ProxyChoice choice;
  const bool secure = url_scheme == "https";
  auto from_env = secure ? first_set(env, "https_proxy", "HTTPS_PROXY")
                         : first_set(env, "http_proxy", "HTTP_PROXY");
  if (!from_env) from_env = first_set(env, "all_proxy", "ALL_PROXY");
  if (from_env) {
    choice.proxy = *from_env;
    // The desktop's ignore list plays no part here, even when no_proxy is unset.
    choice.no_proxy = first_set(env, "no_proxy", "NO_PROXY").value_or("");
    return choice;
  }
  choice.proxy = secure ? system.https_proxy : system.http_proxy;
  if (!choice.proxy.empty()) choice.no_proxy = system.ignore_hosts;
  return choice;
}

SystemProxy read_system_proxy(GSettingsBackend* backend) {
  SystemProxy out;
  // The schema is looked up first because g_settings_new aborts the whole process when it is not
  // installed.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return out;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE);
  if (!schema) return out;
  // The lookup served only as an existence test, so its reference is dropped at once.
  g_settings_schema_unref(schema);
  GSettings* proxy = backend ? g_settings_new_with_backend("org.gnome.system.proxy", backend)
                             : g_settings_new("org.gnome.system.proxy");
  gchar* mode = g_settings_get_string(proxy, "mode");
  if (mode && std::string_view(mode) == "manual") {
    out.https_proxy = manual_proxy(proxy, "https");
    out.http_proxy = manual_proxy(proxy, "http");
    gchar** ignore = g_settings_get_strv(proxy, "ignore-hosts");
    // Builds one comma-separated list from the null-terminated array: "localhost" and
    // "*.example.com" become "localhost,.example.com". The entries are views into the array, so it
    // is freed only after the loop.
    for (gchar** host = ignore; host && *host; ++host) {
      std::string_view entry = *host;
      if (entry.starts_with("*."))
        entry.remove_prefix(1);  // "*.example.com" is ".example.com" for the client
      if (entry.empty()) continue;
      if (!out.ignore_hosts.empty()) out.ignore_hosts.push_back(',');
      out.ignore_hosts.append(entry);
    }
    g_strfreev(ignore);
  }
  g_free(mode);
  g_object_unref(proxy);
  return out;
}

}  // namespace orvane
