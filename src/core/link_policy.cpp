#include "src/core/link_policy.h"

#include "src/core/asset_scheme.h"
#include "src/links/external_url.h"

namespace orvane {

bool is_app_url(std::string_view url) {
  const auto parsed = parse_web_url(url);
  return parsed && parsed->scheme == kAssetScheme && parsed->host && *parsed->host == "localhost";
}

NavigationDecision decide_navigation(std::string_view url) {
  const auto parsed = parse_web_url(url);
  // The same host on some port is another origin, whose calls are all refused: the window
  // would be dead until a restart.
  if (is_app_url(url)) return {!parsed->port, std::nullopt};
  if (parsed && is_external_url(*parsed)) return {false, parsed->href};
  return {false, std::nullopt};
}

}  // namespace orvane
