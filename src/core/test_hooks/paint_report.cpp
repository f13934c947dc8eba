/*
 * Works as a chain of callbacks: the first finished load starts kFirstPaintScript in the view, and
 * on_first_paint prints the number its promise resolves with.
 */
#include "src/core/test_hooks/paint_report.h"

#include "src/core/test_hooks/first_paint_script.h"

#include <cstdio>
#include <cstdlib>

namespace orvane {
namespace {

void on_first_paint(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  // A script that failed gives null, and then no line is printed.
  if (!value) return;
  std::printf("first-paint-epoch-ms %.3f\n", jsc_value_to_double(value));
  // Piped output is block-buffered, so without the flush a waiting reader would not see the line
  // yet.
  std::fflush(stdout);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Only the first finished load counts; later navigations print nothing.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
  webkit_web_view_call_async_javascript_function(view, kFirstPaintScript, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_first_paint, nullptr);
}

}  // namespace

void report_first_paint_when_asked(WebKitWebView* view) {
  if (!std::getenv("ORVANE_BENCH_REPORT_PAINT")) return;
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace orvane
