#pragma once
// Which proxy the service HTTP client uses: the environment (HTTPS_PROXY / HTTP_PROXY by the
// URL's scheme, then ALL_PROXY, each in lower case first, then upper case; NO_PROXY likewise),
// else the desktop's system proxy settings when they name a manual proxy. Pure, any thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GSettingsBackend GSettingsBackend;

namespace orvane {

// The desktop's manual proxy settings (empty fields when none is set).
struct SystemProxy {
  std::string https_proxy;   // "http://host:port" of the secure-web proxy
  std::string http_proxy;    // "http://host:port" of the web proxy
  std::string ignore_hosts;  // comma-separated, in the client's no-proxy syntax
};

struct ProxyChoice {
  std::string proxy;     // empty: connect directly
  std::string no_proxy;  // hosts reached directly even when `proxy` is set
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

ProxyChoice choose_proxy(std::string_view url_scheme, const EnvLookup& env,
                         const SystemProxy& system);

// The desktop settings (org.gnome.system.proxy), read fresh on every call; empty when the
// schema is not installed or the mode is not "manual". `backend` is for tests (null: the
// desktop's own settings).
SystemProxy read_system_proxy(GSettingsBackend* backend = nullptr);

}  // namespace orvane
