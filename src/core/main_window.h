#pragma once
// Window "main": one GtkApplicationWindow holding the web view of the embedded web client.
// Main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "src/base/result.h"

namespace orvane {

inline constexpr const char* kMainWindowLabel = "main";

// Builds window "main" (1180 by 820 or where it was last left, at least 720 by 520, titled with
// the product name) on the process's web context and starts loading the start page. Used at
// setup and on Reopen.
// The window is owned by the application.
Result<GtkWindow*> create_main_window(GtkApplication* app);

// The window labelled "main", or null while it does not exist.
GtkWindow* main_window();
// Its web view, or null while that window does not exist.
WebKitWebView* main_web_view();

// Evaluates `script` in window "main"'s page on the main thread (queued there from other
// threads); dropped while that window does not exist. Any thread. The shell registers it as the
// page-script delivery of web_messages.h.
void evaluate_in_main_view(std::string script);

// The one web context of the process (scheme, persistent data manager), created on first use.
// Must not be called before the data folder is settled (after the container move).
WebKitWebContext* main_web_context();

// At exit: closes window "main" and lets go of the web context, so that the web data still in
// flight (local storage, databases) is written before the process ends.
void release_main_web_context();

}  // namespace orvane
