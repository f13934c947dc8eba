#include "src/lib/main_view_handlers.h"

namespace orvane {
void install_main_view_handlers(WebKitWebView*, WebKitUserContentManager*) {}
}  // namespace orvane
