#pragma once
// Steers the downloads that the web view itself starts into the Downloads folder under a clean,
// free name; WebKit's own refusal to overwrite stays on. Main thread.
#include <webkit2/webkit2.h>

namespace orvane {

// Resolves the Downloads folder once (not created) and connects the handler to `context`.
void install_download_handler(WebKitWebContext* context);

}  // namespace orvane
