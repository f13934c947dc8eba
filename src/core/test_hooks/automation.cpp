/*
 * Two signals are chained: enable_automation listens on the context for a starting session, and
 * on_automation_started labels that session and connects the handler that supplies its view.
 */
#include "src/core/test_hooks/automation.h"

#include "src/core/app_handles.h"
#include "src/core/main_window.h"

namespace orvane {
namespace {

// The session asks for a browsing context; it gets the one window the application has.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
  // With no view but an application handle, the window is made first; the view is then looked up
  // again, so the answer reflects what that produced.
  if (!main_web_view() && global_app_handle()) create_main_window(global_app_handle());
  return main_web_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Orvane");
  webkit_application_info_set_version(info, 1, 0, 8);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

void enable_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
}

}  // namespace orvane
