#include "src/lib/web_messages.h"

#include "native/core/main_thread.h"
#include "src/lib/app_state.h"

#include <webkit2/webkit2.h>

namespace orvane {

std::string web_message_script(const Json& message) {
  // nlohmann::json keeps object members in a std::map, i.e. in ascending byte order of the
  // names. ASCII escaping keeps every text intact inside the script, quotes included.
  const nlohmann::json sorted =
      nlohmann::json::parse(message.dump(-1, ' ', false, Json::error_handler_t::replace));
  return "window.dispatchEvent(new CustomEvent('orvane-mac',{detail:" +
         sorted.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "}))";
}

void send_to_web(const Json& message) {
  if (!global_app_handle()) return;
  std::string script = web_message_script(message);
  run_on_main([script = std::move(script)] {
    WebKitWebView* view = main_web_view();
    if (!view) {
#if ORVANE_TEST_HOOKS
      g_message("web message dropped: no window \"main\"");
#endif
      return;
    }
#if ORVANE_TEST_HOOKS
    g_message("web message evaluated");
#endif
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace orvane
