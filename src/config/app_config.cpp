/*
 * Builds the application's configuration from literals, build settings, the command table and the
 * embedded script hashes, and publishes it once for the whole process. app_context() assembles the
 * value, set_app_config() stores it behind an atomic pointer, and app_config() hands out a
 * reference, building the value itself when nothing was stored yet. The first stored configuration
 * wins, so set_app_config() has to run before the first app_config() call for its value to count.
 * The policy is stored without script hashes, which are merged in when a page's header is made.
 */
#include "src/config/app_config.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "src/assets/embedded_assets.h"
#include "src/commands/command_table.h"
#include "src/host_base/app_state.h"

namespace orvane {

// Both lists come from the command table, so the permissions and the capability can never
// name a command the dispatcher does not know, or miss one it does.
const std::vector<std::string>& application_commands() {
  static const std::vector<std::string> commands = [] {
    std::vector<std::string> names;
    for (const CommandEntry& entry : command_table()) names.emplace_back(entry.name);
    return names;
  }();
  return commands;
}

const std::vector<std::string>& event_commands() {
  static const std::vector<std::string> commands(event_command_names().begin(),
                                                 event_command_names().end());
  return commands;
}

// The prefix is copied as it is and only the command is rewritten: "allow" with "app_set_settings"
// gives "allow-app-set-settings".
std::string permission_name(std::string_view prefix, std::string_view command) {
  std::string name(prefix);
  name += '-';
  for (char c : command) name += c == '_' ? '-' : c;
  return name;
}

std::string content_security_policy(const PolicySources& s) {
  const std::vector<std::string> directives = {
      "default-src 'self'",
      // WebKitGTK refuses every WebAssembly instantiation without it; eval stays refused.
      "script-src 'self' 'wasm-unsafe-eval'",
      "style-src 'self' 'unsafe-inline'",
      "img-src 'self' data: blob: https://" + s.image_host + " https://*." + s.thumbnail_host,
      "font-src 'self'",
      "connect-src 'self' ipc: " + s.service_base,
      "worker-src 'self' blob:",
      "child-src 'self' blob:",
      "frame-src 'none'",
      "media-src 'self' blob:",
      "frame-ancestors 'none'",
      "base-uri 'self'",
      "form-action 'self' " + s.service_base,
      "object-src 'none'",
      "upgrade-insecure-requests",
  };
  std::string policy;
  for (const auto& d : directives) {
    if (!policy.empty()) policy += "; ";
    policy += d;
  }
  return policy;
}

std::string served_content_security_policy(const AppConfig& config) {
  std::string hashes;
  // A hash source must stand in single quotes, and the leading space parts it from the source
  // before it.
  for (const auto& h : config.script_hashes) hashes += " '" + h + "'";
  std::string policy = config.content_security_policy;
  // This must match the script-src literal in content_security_policy() byte for byte. When it is
  // not found, the policy is returned without the hashes.
  const std::string_view marker = "script-src 'self' 'wasm-unsafe-eval'";
  if (auto at = policy.find(marker); at != std::string::npos)
    policy.insert(at + marker.size(), hashes);
  return policy;
}

bool capability_allows(const Capability& capability, std::string_view command, bool own_assets_page,
                       std::string_view window_label) {
  // The page's origin and window are checked before the command list; an empty window list or
  // command list grants nothing.
  if (capability.own_assets_only && !own_assets_page) return false;
  bool window_matches = false;
  for (const auto& w : capability.windows) window_matches = window_matches || w == window_label;
  if (!window_matches) return false;
  for (const auto& c : capability.commands)
    if (c == command) return true;
  return false;
}

AppConfig app_context() {
  AppConfig c;
  c.product_name = "Orvane";
  c.version = ORVANE_VERSION;
  c.identifier = ORVANE_BUNDLE_ID;
  c.package_description = "Orvane for Mac";
  c.package_name = "orvane-mac";
  c.web_client_source = "../web-dist";
  c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                    "icons/icon.icns"};
  c.content_security_policy = content_security_policy(
      {service_base(), ORVANE_SEARCH_IMAGE_HOST, ORVANE_SEARCH_THUMBNAIL_HOST});
  for (auto hash : embedded_script_hashes()) c.script_hashes.emplace_back(hash);
  // Only application commands get an allow/deny pair; the event commands are added to the
  // capability's list further down and get none.
  for (const auto& command : application_commands())
    c.command_permissions.push_back(
        {permission_name("allow", command), permission_name("deny", command)});
  for (const char* p : {"check", "download", "install", "download-and-install"}) {
    c.update_permissions.push_back(permission_name("allow", p));
    c.update_permissions.push_back(permission_name("deny", p));
  }
  c.capability.identifier = "main";
  c.capability.windows = {"main"};
  c.capability.own_assets_only = true;
  c.capability.commands = application_commands();
  for (const auto& e : event_commands()) c.capability.commands.push_back(e);
  c.updater.endpoints = {download_host() + "/mac/stable/latest.json"};
  c.updater.pubkey = ORVANE_UPDATE_PUBKEY;
  return c;
}

namespace {
std::atomic<const AppConfig*> g_config{nullptr};
std::mutex g_config_mutex;
}  // namespace

void set_app_config(AppConfig config) {
  std::lock_guard lock(g_config_mutex);
  // A later configuration is dropped rather than swapped in, which keeps references already
  // returned by app_config() valid. The lock makes this check and the store one step.
  if (g_config.load()) return;
  // Published once and kept for the life of the process.
  g_config.store(new AppConfig(std::move(config)), std::memory_order_release);
}

const AppConfig& app_config() {
  // Pairs with the release store in set_app_config(), so a reader that sees the pointer also sees
  // the filled-in object, without taking the mutex.
  if (const AppConfig* c = g_config.load(std::memory_order_acquire)) return *c;
  // Two threads may both get here and build a configuration; only one is stored, and the load
  // below returns that one to both.
  set_app_config(app_context());
  return *g_config.load(std::memory_order_acquire);
}

}  // namespace orvane
