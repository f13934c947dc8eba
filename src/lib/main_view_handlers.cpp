#include "src/lib/main_view_handlers.h"

#include "native/core/main_thread.h"
#include "src/lib/app_handles.h"
#include "src/lib/app_state.h"
#include "src/lib/bridge_script.h"
#include "src/lib/command_gate.h"
#include "src/lib/link_policy.h"
#include "src/lib/main_window.h"
#include "src/lib/new_window_policy.h"
#include "src/native/external_url.h"
#if ORVANE_TEST_HOOKS
#include "src/lib/test_hooks/web_message_action.h"
#endif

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

  // Main thread. The page's bridge turns the envelope into a fulfilled value or a bare-text
  // rejection.
  void deliver(const CommandResult& result) const {
    Json envelope = Json::object();
    envelope["ok"] = result.ok;
    if (result.ok) {
      envelope["value"] = result.value;
    } else {
      envelope["error"] = result.error;
    }
    const std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Sent as text and parsed by the page: an object handed over as a value loses its member
    // order on the way, and records such as app_info's answer keep theirs.
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

std::optional<std::string> text_property(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    text = s;
    g_free(s);
  }
  g_object_unref(value);
  return text;
}

Json json_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  Json out = nullptr;
  if (!jsc_value_is_undefined(value)) {
    char* json = jsc_value_to_json(value, 0);
    if (json) out = Json::parse(json, nullptr, false);
    g_free(json);
    if (out.is_discarded()) out = nullptr;
  }
  g_object_unref(value);
  return out;
}

// The call's arguments. Typed arrays do not survive the message boundary, so the bridge sends
// raw bytes as `bytes`, a list of byte values; otherwise `args` as JSON, and a call without
// arguments carries an empty object.
CommandPayload payload_of(JSCValue* message) {
  if (!jsc_value_is_object(message)) return Json::object();
  if (jsc_value_object_has_property(message, "bytes")) {
    BytesPayload bytes;
    for (const Json& b : json_property(message, "bytes")) {
      if (b.is_number_unsigned() && b.get<unsigned>() < 256)
        bytes.push_back(static_cast<std::uint8_t>(b.get<unsigned>()));
    }
    return bytes;
  }
  if (!jsc_value_object_has_property(message, "args")) return Json::object();
  Json args = json_property(message, "args");
  return args.is_null() ? Json::object() : args;
}

gboolean on_page_message(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer view_data) {
  auto* view = static_cast<WebKitWebView*>(view_data);
  const std::string name = text_property(message, "cmd").value_or("");
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  Responder responder(name, [pending](const CommandResult& result) {
    run_on_main([pending, result] { pending->deliver(result); });
  });

  PageMessageOrigin origin;
  origin.key = text_property(message, "key");
  const char* uri = webkit_web_view_get_uri(view);
  origin.page_uri = uri ? uri : "";
  origin.from_main_view = view == main_web_view();
  if (!page_message_accepted(origin, invoke_key())) {
    responder.answer(CommandResult::failure(not_allowed_text(name)));
    return TRUE;
  }
  handle_command_call(CommandCall{name, payload_of(message)}, responder);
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
      if (verdict.open_externally) open_url(*verdict.open_externally);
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
    if (target) open_url(*target);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;  // responses keep WebKit's default handling
}

// window.open and friends: never a second window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  if (const auto target = new_window_target(request_uri(action), site_base())) open_url(*target);
  return nullptr;
}

}  // namespace

void install_main_view_handlers(WebKitWebView* view, WebKitUserContentManager* content) {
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

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
#if ORVANE_TEST_HOOKS
  install_web_message_test_action(global_app_handle());
#endif
}

}  // namespace orvane
