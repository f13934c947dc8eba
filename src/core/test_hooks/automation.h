#pragma once
// Test builds only: lets WebKitWebDriver drive the main view (`--automation`). Main thread.
#include <webkit2/webkit2.h>

namespace orvane {
void enable_automation(WebKitWebContext* context);
}
