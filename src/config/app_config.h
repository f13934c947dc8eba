#pragma once
// The generated configuration: everything about the application that is fixed at build time
// (identity, content-security policy, command permissions, the capability of window "main",
// the update section). app_context() builds it; run_app builds it once on its own thread and
// publishes it with set_app_config, after which any thread may read app_config().
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct CommandPermission {
  std::string allow;  // "allow-" + command with '_' -> '-'
  std::string deny;   // "deny-"  + command with '_' -> '-'
};

// Who may call what. Commands are granted only to pages of our own assets, only in windows
// whose label is listed, for every web view of such a window.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  bool own_assets_only = true;
  std::vector<std::string> commands;
};

struct UpdaterSection {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of a minisign public-key file
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_description;
  std::string package_name;
  std::string web_client_source;
  std::vector<std::string> bundle_icons;
  std::string content_security_policy;     // without the script hashes
  std::vector<std::string> script_hashes;  // "sha256-<base64>" of every embedded .js/.mjs
  std::vector<CommandPermission> command_permissions;
  std::vector<std::string> update_permissions;
  Capability capability;
  UpdaterSection updater;
};

// The 31 application commands, in the command table's order.
const std::vector<std::string>& application_commands();
// The shell's four event commands that the capability also grants.
const std::vector<std::string>& event_commands();

// "allow-" or "deny-" followed by the command with every '_' replaced by '-'.
std::string permission_name(std::string_view prefix, std::string_view command);

struct PolicySources {
  std::string service_base;    // e.g. "https://api.orvane.app"
  std::string image_host;      // host only
  std::string thumbnail_host;  // parent host; every subdomain is allowed
};
// The fifteen directives in their fixed order, joined with "; ".
std::string content_security_policy(const PolicySources& sources);
// The policy as served on HTML pages: the script hashes are added to script-src.
std::string served_content_security_policy(const AppConfig& config);

// Whether the capability lets a page call `command`. `own_assets_page` is true only for a page
// served from our own scheme; `window_label` is the label of the page's window.
bool capability_allows(const Capability& capability, std::string_view command, bool own_assets_page,
                       std::string_view window_label);

// Builds the configuration from literals and build settings (and, in test builds, the
// effective service base). Runs on the configuration thread of run_app.
AppConfig app_context();

// The configuration run_app published; built on first use when nothing was published (tests).
const AppConfig& app_config();
void set_app_config(AppConfig config);

}  // namespace orvane
