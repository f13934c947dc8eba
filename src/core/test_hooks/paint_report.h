#pragma once
// Test builds only: with ORVANE_BENCH_REPORT_PAINT set, the page's first contentful paint is
// written to standard output as "first-paint-epoch-ms <ms>" once the start page has loaded,
// for the start-up benchmark. Main thread.
#include <webkit2/webkit2.h>

namespace orvane {
void report_first_paint_when_asked(WebKitWebView* view);
}
