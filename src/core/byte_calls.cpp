#include "src/core/byte_calls.h"

#include <openssl/crypto.h>

#include <climits>
#include <memory>
#include <string>
#include <system_error>

#include "native/core/main_thread.h"
#include "src/byte_channel/byte_call.h"
#include "src/commands/command_gate.h"
#include "src/core/bridge_script.h"
#include "src/core/byte_call_gate.h"
#include "src/core/main_window.h"
#if ORVANE_TEST_HOOKS
#include "src/core/test_hooks/byte_call_count.h"
#endif

namespace orvane {
namespace {

// The cipher takes lengths as int.
constexpr std::size_t kMaxByteCallText = INT_MAX - 64;

// The reply to one call, made on the thread that answers: a text answer goes as its bytes (the
// extension mends any that are not UTF-8, as the engine's text conversion would not), anything
// else as JSON text. None when the system refused a memory file for it.
std::optional<ByteMessage> reply_of(const CommandResult& result) {
  const Json& value = result.ok() ? result.value() : Json(result.error());
  if (value.is_string())
    return byte_call_reply(result.ok(), false, value.get_ref<const std::string&>());
  return byte_call_reply(result.ok(), true,
                         value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The extension's message until it is answered. The answer may come from a worker, but WebKit
// objects are only touched on the main thread.
class PendingByteReply {
 public:
  explicit PendingByteReply(WebKitUserMessage* message)
      : message_(WEBKIT_USER_MESSAGE(g_object_ref(message))) {}
  PendingByteReply(const PendingByteReply&) = delete;
  PendingByteReply& operator=(const PendingByteReply&) = delete;
  ~PendingByteReply() {
    run_on_main([message = message_] { g_object_unref(message); });
  }

  // Main thread. Without a reply the message goes unanswered, which the extension reports to
  // the bridge as a call the host did not take.
  void deliver(const std::optional<ByteMessage>& reply) const {
    if (!reply) return;
    webkit_user_message_send_reply(
        message_,
        webkit_user_message_new_with_fd_list(kByteCallMessage, reply->parameters(), reply->fds()));
  }

 private:
  WebKitUserMessage* message_;
};

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kByteCallMessage) != 0) return FALSE;
#if ORVANE_TEST_HOOKS
  count_byte_call();
#endif
  std::optional<ByteCallRequest> request =
      read_byte_call(webkit_user_message_get_parameters(message),
                     webkit_user_message_get_fd_list(message), kMaxByteCallText);
  const std::string name = request ? request->command : std::string();
  auto pending = std::make_shared<PendingByteReply>(message);
  Responder responder(name, [pending](const CommandResult& result) {
    auto reply = std::make_shared<std::optional<ByteMessage>>(reply_of(result));
    run_on_main([pending, reply] { pending->deliver(*reply); });
  });

  const char* uri = webkit_web_view_get_uri(view);
  std::optional<CommandCall> call;
  if (request)
    call = accepted_byte_call(std::move(*request), uri ? uri : "", view == main_web_view(),
                              invoke_key());
  if (!call) {
    responder.answer(CommandResult::failure(not_allowed_text(name)));
    return TRUE;
  }
  handle_command_call(*call, responder);
  // The text to seal is the page's plain text: no copy of it stays behind in this process.
  for (auto& [key, value] : std::get<Json>(call->payload).items()) {
    if (key == "label" || !value.is_string()) continue;
    std::string& text = value.get_ref<std::string&>();
    OPENSSL_cleanse(text.data(), text.size());
  }
  return TRUE;
}

}  // namespace

std::optional<std::filesystem::path> page_extension_folder(const std::filesystem::path& program) {
  std::error_code error;
  std::filesystem::path folder = program.parent_path() / "web-extensions";
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

void use_page_extension(WebKitWebContext* context) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  if (const auto folder = page_extension_folder(program))
    webkit_web_context_set_web_extensions_directory(context, folder->c_str());
}

void install_byte_call_handler(WebKitWebView* view) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace orvane
