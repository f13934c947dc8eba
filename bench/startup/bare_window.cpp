// A bare WebKitGTK window that serves one static page from a custom scheme and reports the
// page's first contentful paint the same way the test build of the application does.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include "src/core/test_hooks/first_paint_script.h"

#include <cstdio>
#include <cstring>

namespace {

// Measures how soon a minimal web view paints, as a floor to compare against. The main function
// registers the custom scheme, opens a window and starts the load; the scheme handler answers with
// the constant page, and the end of the load starts a script whose result is printed as the paint
// time. All of this runs as callbacks inside the GTK main loop, which goes on until the window is
// destroyed.
const char kPage[] =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Bare</title></head>"
    "<body><div id=\"root\">Loading…</div></body></html>";

void serve_page(WebKitURISchemeRequest* request, gpointer) {
  // No free function is passed because the page is a static array that outlives the stream. The
  // length is in bytes, so the ellipsis counts as three.
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, std::strlen(kPage), nullptr);
  webkit_uri_scheme_request_finish(request, stream, std::strlen(kPage), "text/html");
  // The request keeps its own reference, so only the local one is dropped here.
  g_object_unref(stream);
}

void on_first_paint(GObject* view, GAsyncResult* result, gpointer) {
  // A script that failed gives null, and then no figure is printed.
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                              result, nullptr)) {
    std::printf("first-paint-epoch-ms %.3f\n", jsc_value_to_double(value));
    // The process stays in its main loop after this, so a reader on a pipe would otherwise wait
    // for the buffered line.
    std::fflush(stdout);
    g_object_unref(value);
  }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED)
    webkit_web_view_call_async_javascript_function(view, orvane::kFirstPaintScript, -1, nullptr,
                                                   nullptr, nullptr, nullptr, on_first_paint,
                                                   nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  // Must come before the load below, which uses this scheme.
  webkit_web_context_register_uri_scheme(context, "bench", serve_page, nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 820);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
  gtk_main();
  return 0;
}
