#include "src/core/byte_calls.h"

#include <openssl/crypto.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "native/core/main_thread.h"
#include "src/byte_channel/byte_call.h"
#include "src/byte_channel/byte_socket.h"
#include "src/commands/command_gate.h"
#include "src/core/bridge_script.h"
#include "src/core/byte_call_gate.h"
#include "src/core/main_window.h"
#include "src/host_base/async_runtime.h"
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

// Sends the reply to one call; main thread. Without a reply the call goes unanswered, which the
// extension reports to the bridge as a call the host did not take.
using ReplySender = std::function<void(const std::optional<ByteMessage>&)>;

// Main thread: the command gate, then no copy of the page's plain text stays behind here.
void run_byte_call(ByteCallRequest request, const Responder& responder) {
  CommandCall call = byte_call_command(std::move(request));
  handle_command_call(call, responder);
  for (auto& [key, value] : std::get<Json>(call.payload).items()) {
    if (key == "label" || !value.is_string()) continue;
    std::string& text = value.get_ref<std::string&>();
    OPENSSL_cleanse(text.data(), text.size());
  }
}

// Checks and answers one byte call from `view`'s page, whichever way it came: the checks every
// script message gets, made now against the view as it is now, before a byte of the text is
// read; a text over the limit is refused by its size. A text in a file is read on a worker,
// so a large one never holds the window up; the command then runs on the main thread.
void answer_byte_call(WebKitWebView* view, std::optional<ByteCallHead> head,
                      ReplySender send_reply) {
#if ORVANE_TEST_HOOKS
  count_byte_call();
#endif
  const std::string name = head ? head->command : std::string();
  Responder responder(name, [send_reply = std::move(send_reply)](const CommandResult& result) {
    auto reply = std::make_shared<std::optional<ByteMessage>>(reply_of(result));
    run_on_main([send_reply, reply] { send_reply(*reply); });
  });

  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!head || head->text_size > kMaxByteCallText ||
      !byte_call_allowed(head->command, head->key, uri ? uri : "", view && view == main_web_view(),
                         invoke_key())) {
    responder.answer(CommandResult::failure(not_allowed_text(name)));
    return;
  }
  if (!head->file) {
    std::optional<ByteCallRequest> request =
        read_byte_call_text(std::move(*head), kMaxByteCallText);
    if (request)
      run_byte_call(std::move(*request), responder);
    else
      responder.answer(CommandResult::failure(not_allowed_text(name)));
    return;
  }
  auto unread = std::make_shared<ByteCallHead>(std::move(*head));
  spawn_async([unread, responder, name] {
    auto request = std::make_shared<std::optional<ByteCallRequest>>(
        read_byte_call_text(std::move(*unread), kMaxByteCallText));
    run_on_main([request, responder, name] {
      if (*request)
        run_byte_call(std::move(**request), responder);
      else
        responder.answer(CommandResult::failure(not_allowed_text(name)));
    });
  });
}

void answer_byte_message(WebKitWebView* view, WebKitUserMessage* message) {
  auto pending = std::make_shared<PendingByteReply>(message);
  answer_byte_call(view,
                   read_byte_call_head(webkit_user_message_get_parameters(message),
                                       webkit_user_message_get_fd_list(message)),
                   [pending](const std::optional<ByteMessage>& reply) { pending->deliver(reply); });
}

// The host's end of one page's channel, tied to its view: it goes with the view, when the
// view's web process ends, when another page takes the view over, or when the view's next page
// asks for a channel of its own. Main thread only.
struct ByteChannel {
  WebKitWebView* view;  // outlives the channel, which is the view's data
  guint64 page_id;      // the view's page that was handed the channel
  std::unique_ptr<ByteSocket> socket;
};
using SharedByteChannel = std::shared_ptr<ByteChannel>;

constexpr const char* kChannelKey = "orvane-byte-channel";

void forget_channel(WebKitWebView* view) {
  g_object_set_data(G_OBJECT(view), kChannelKey, nullptr);
}

void answer_socket_frame(const std::weak_ptr<ByteChannel>& weak, ByteFrame frame) {
  const SharedByteChannel channel = weak.lock();
  if (!channel) return;
#if ORVANE_TEST_HOOKS
  count_socket_byte_call();
#endif
  // A page that has been replaced speaks for no view.
  WebKitWebView* view =
      webkit_web_view_get_page_id(channel->view) == channel->page_id ? channel->view : nullptr;
  answer_byte_call(view, read_byte_call_head(frame.message.parameters(), frame.message.fds()),
                   [weak, id = frame.call_id](const std::optional<ByteMessage>& reply) {
                     const SharedByteChannel channel = weak.lock();
                     if (!channel) return;
                     if (reply) {
                       channel->socket->send(id, *reply);
                       return;
                     }
                     // A frame of no reply type: the extension answers the call as not taken.
                     channel->socket->send(id, ByteMessage(g_variant_new("()"), nullptr));
                   });
}

// Hands `view`'s page one end of a new channel; none when the system refused a socket.
std::optional<OwnedFd> open_channel(WebKitWebView* view) {
  std::optional<SocketPair> ends = byte_socket_pair();
  if (!ends) return std::nullopt;
  auto channel =
      std::make_shared<ByteChannel>(ByteChannel{view, webkit_web_view_get_page_id(view), nullptr});
  const std::weak_ptr<ByteChannel> weak = channel;
  channel->socket = std::make_unique<ByteSocket>(
      std::move(ends->host),
      [weak](ByteFrame frame) { answer_socket_frame(weak, std::move(frame)); },
      [view] { forget_channel(view); });
  // Replaces, and so closes, the channel of the view's page before.
  g_object_set_data_full(G_OBJECT(view), kChannelKey, new SharedByteChannel(std::move(channel)),
                         [](gpointer data) { delete static_cast<SharedByteChannel*>(data); });
  return std::move(ends->page);
}

// Only the main view's page as it is now: the request names the page that asks.
bool may_have_channel(WebKitWebView* view, WebKitUserMessage* message) {
#if ORVANE_TEST_HOOKS
  if (byte_socket_withheld()) return false;
#endif
  GVariant* asking = webkit_user_message_get_parameters(message);
  return view == main_web_view() && asking && g_variant_is_of_type(asking, G_VARIANT_TYPE_UINT64) &&
         g_variant_get_uint64(asking) == webkit_web_view_get_page_id(view);
}

void answer_channel_request(WebKitWebView* view, WebKitUserMessage* message) {
  GUnixFDList* fds = nullptr;
  if (may_have_channel(view, message)) {
    if (std::optional<OwnedFd> page_end = open_channel(view)) {
      fds = g_unix_fd_list_new();
      // The list keeps its own copy; this one closes here.
      if (g_unix_fd_list_append(fds, page_end->get(), nullptr) < 0) {
        g_object_unref(fds);
        fds = nullptr;
        forget_channel(view);
      }
    }
  }
  // No file: the page keeps to the message road.
  webkit_user_message_send_reply(
      message, webkit_user_message_new_with_fd_list(kByteSocketMessage, nullptr, fds));
  if (fds) g_object_unref(fds);
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kByteCallMessage) == 0) {
    answer_byte_message(view, message);
    return TRUE;
  }
  if (g_strcmp0(name, kByteSocketMessage) == 0) {
    answer_channel_request(view, message);
    return TRUE;
  }
  return FALSE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  forget_channel(view);
}

// The view's page was replaced (another web process took it over).
void on_page_id_changed(WebKitWebView* view, GParamSpec*, gpointer) {
  const auto* channel =
      static_cast<const SharedByteChannel*>(g_object_get_data(G_OBJECT(view), kChannelKey));
  if (channel && (*channel)->page_id != webkit_web_view_get_page_id(view)) forget_channel(view);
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
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(view, "notify::page-id", G_CALLBACK(on_page_id_changed), nullptr);
}

}  // namespace orvane
