#include "src/links/open_external_command.h"
#include "src/links/external_url.h"

#include <future>
#include <memory>

namespace orvane {

CommandResult cmd_open_external(const std::string& url) {
  const auto parsed = parse_web_url(url);
  if (!parsed || !is_external_url(*parsed)) return CommandResult::success(false);
  // The page hears whether a browser or mail program really started, so it can offer the
  // address when none did. The launch answers on the main loop; this worker waits for it.
  auto outcome = std::make_shared<std::promise<bool>>();
  std::future<bool> opened = outcome->get_future();
  // The normalised text is what leaves, so "HTTPS://Example.com" opens as "https://example.com/".
  if (!open_url_then(parsed->href, [outcome](bool ok) { outcome->set_value(ok); }))
    return CommandResult::success(false);
  return CommandResult::success(opened.get());
}

}  // namespace orvane
