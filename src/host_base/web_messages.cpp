#include "src/host_base/web_messages.h"

#include <atomic>

namespace orvane {
namespace {

std::atomic<PageScriptDelivery> g_deliver{nullptr};

PageScriptDelivery delivery() {
  return g_deliver.load(std::memory_order_acquire);
}

}  // namespace

std::string web_message_script(const Json& message) {
  // nlohmann::json keeps object members in a std::map, i.e. in ascending byte order of the
  // names. ASCII escaping keeps every text intact inside the script, quotes included.
  const nlohmann::json sorted =
      nlohmann::json::parse(message.dump(-1, ' ', false, Json::error_handler_t::replace));
  return "window.dispatchEvent(new CustomEvent('orvane-mac',{detail:" +
         sorted.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "}))";
}

void send_to_web(const WebMessage& message) {
  if (PageScriptDelivery to_page = delivery()) to_page(web_message_script(message.json()));
}

void reload_web_page() {
  if (PageScriptDelivery to_page = delivery()) to_page("location.reload()");
}

void set_page_script_delivery(PageScriptDelivery to_page) {
  g_deliver.store(to_page, std::memory_order_release);
}

}  // namespace orvane
