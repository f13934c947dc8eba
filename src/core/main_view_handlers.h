#pragma once
// What decides, for the web view of window "main", which page messages reach the dispatcher
// and which navigations or new windows leave the view. Main thread only.
#include <webkit2/webkit2.h>

namespace orvane {

// Called by create_main_window before the first load: registers the command bridge script
// (top frame only) and its message handler on `content`, and the link and new-window
// policies on `view`.
void install_main_view_handlers(WebKitWebView* view, WebKitUserContentManager* content);

}  // namespace orvane
