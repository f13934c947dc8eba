#include "src/lib/command_bodies.h"
#include "src/native/external_url.h"

namespace orvane {

CommandResult cmd_open_external(const std::string& url) {
  const auto parsed = parse_web_url(url);
  if (!parsed || !is_external_url(*parsed)) return CommandResult::success(false);
  // The normalised text is what leaves, so "HTTPS://Example.com" opens as "https://example.com/".
  return CommandResult::success(open_url(parsed->href));
}

}  // namespace orvane
