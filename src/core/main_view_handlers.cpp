#include "src/core/main_view_handlers.h"

#include "native/core/main_thread.h"
#include "src/commands/command_gate.h"
#include "src/core/app_handles.h"
#include "src/core/bridge_script.h"
#include "src/core/byte_calls.h"
#include "src/core/link_policy.h"
#include "src/core/main_window.h"
#include "src/core/new_window_policy.h"
#include "src/core/page_message.h"
#include "src/host_base/app_state.h"
#include "src/links/external_url.h"
#if ORVANE_TEST_HOOKS
#include "src/core/test_hooks/byte_call_count.h"
#include "src/core/test_hooks/web_message_action.h"
#endif

#include <malloc.h>

#include <memory>

namespace orvane {
namespace {

// A page's pending reply. It may be released on a worker (with the async call's responder),
// but WebKit objects are only touched on the main thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    run_on_main([reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  // Main thread. The page's bridge turns the reply into a fulfilled value or a bare-text
  // rejection.
  void deliver(const CommandResult& result) const {
    JSCValue* value = page_reply_value(context_, result);
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

gboolean on_page_message(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer view_data) {
  auto* view = static_cast<WebKitWebView*>(view_data);
  const std::string name = page_command_name(message);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  Responder responder(name, [pending](const CommandResult& result) {
    // A sync answer is delivered in place; only a worker's answer is copied to the main thread.
    if (on_main_thread()) {
      pending->deliver(result);
    } else {
      run_on_main([pending, result] { pending->deliver(result); });
    }
  });

  PageMessageOrigin origin;
  origin.key = page_invoke_key(message);
  const char* uri = webkit_web_view_get_uri(view);
  origin.page_uri = uri ? uri : "";
  origin.from_main_view = view == main_web_view();
  if (!page_message_accepted(origin, invoke_key())) {
    responder.answer(CommandResult::failure(not_allowed_text(name)));
    return TRUE;
  }
  handle_command_call(read_page_call(message), responder);
  return TRUE;
}

std::string request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    const NavigationDecision verdict = decide_navigation(
        request_uri(webkit_navigation_policy_decision_get_navigation_action(navigation)));
    if (verdict.allow) {
      webkit_policy_decision_use(decision);
    } else {
      if (verdict.open_externally) open_url_telling_page(*verdict.open_externally);
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Ignoring here means no "create" follows for this request, so it opens at most once.
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    const auto target = new_window_target(
        request_uri(webkit_navigation_policy_decision_get_navigation_action(navigation)),
        site_base());
    if (target) open_url_telling_page(*target);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;  // responses keep WebKit's default handling
}

// window.open and friends: never a second window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  if (const auto target = new_window_target(request_uri(action), site_base()))
    open_url_telling_page(*target);
  return nullptr;
}

// A large seal or open hands megabytes through several buffers per call. Freshly mapped memory
// costs milliseconds per MiB to touch, while memory kept from an earlier call costs almost
// nothing, so large blocks come from the heap and freed ones stay in the process for reuse.
void keep_large_buffers() {
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace

void install_main_view_handlers(WebKitWebView* view, WebKitUserContentManager* content) {
  keep_large_buffers();
  const std::string script = bridge_script(invoke_key(), service_base(), site_base());
  // Top frame only, and only on our own pages.
  const char* const allow[] = {"orvane://localhost/*", nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  const std::string signal =
      std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_page_message), view);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          content, kBridgeHandlerName, nullptr)) {
    g_warning("the command bridge could not be registered");
  }

  install_byte_call_handler(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
#if ORVANE_TEST_HOOKS
  install_web_message_test_action(global_app_handle());
  install_byte_call_count_action(global_app_handle());
#endif
}

}  // namespace orvane
