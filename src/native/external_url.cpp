/*
 * Decides from a parsed URL's scheme, host and credentials whether it counts as external, and
 * hands URL text to the platform to open.
 */
#include "src/native/external_url.h"

#include "native/core/bridge_contract.h"
#include "native/misc/qx_misc.h"

namespace orvane {

bool is_external_url(const WebUrl& url) {
  if (url.scheme == "mailto") return true;
  return url.scheme == "https" && url.host && !url.host->empty() && url.username.empty() &&
         url.password.empty();
}

bool open_url(const std::string& url) {
  return qx_open_url(c_string(url).c_str());
}

}  // namespace orvane
