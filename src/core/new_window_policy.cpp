/*
 * Parses the URL once and lets the first matching rule decide: external links win, then
 * asset-scheme pages on localhost move onto site_base.
 */
#include "src/core/new_window_policy.h"

#include "src/core/asset_scheme.h"
#include "src/links/external_url.h"

namespace orvane {

std::optional<std::string> new_window_target(std::string_view url, std::string_view site_base) {
  const auto parsed = parse_web_url(url);
  if (!parsed) return std::nullopt;
  if (is_external_url(*parsed)) return parsed->href;
  if (parsed->scheme != kAssetScheme || !parsed->host || *parsed->host != "localhost")
    return std::nullopt;
  const std::string& path = parsed->path;
  // The path's own slash joins it to site_base. Two dots in a row refuse it wherever they stand,
  // so "/a..b" fails too.
  if (path.empty() || path.front() != '/' || path.find("..") != std::string::npos)
    return std::nullopt;
  std::string target = std::string(site_base) + path;
  if (parsed->query) target += "?" + *parsed->query;  // the fragment stays behind
  return target;
}

}  // namespace orvane
