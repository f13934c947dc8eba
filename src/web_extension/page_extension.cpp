// The web-process extension of window "main": it gives the top frame one function, the byte
// road of the page bridge, and nothing else.
//
//   __ORVANE_BYTES__(cmd, key, label, text, done) -> true when sent
//
// cmd and key are texts, label and text Uint8Arrays of UTF-8; done(ok, value) is called once
// with the host's answer (the answer text, or the error text when not ok), or with ok false
// and no value when the host did not take the message, so the bridge can use its message road.
// The host makes every check the script message gets (key, window, page address, command);
// this side only moves bytes. Calls go over the page's own socket to the host once the host has
// handed it over (byte_socket.h), by user message until then or when the socket fails.
// Web process main thread.
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "src/byte_channel/byte_call.h"
#include "src/byte_channel/byte_socket.h"

namespace {

constexpr const char* kFunctionName = "__ORVANE_BYTES__";

struct PageRef {
  WebKitWebExtension* extension;
  guint64 page_id;
};

struct PendingCall {
  JSCValue* done;  // owned
};

std::string text_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

// The bytes of a Uint8Array, valid while the array lives.
bool uint8_bytes(JSCValue* value, std::string_view& out) {
  if (!jsc_value_is_typed_array(value) ||
      jsc_value_typed_array_get_type(value) != JSC_TYPED_ARRAY_UINT8)
    return false;
  gsize length = 0;
  const auto* data = static_cast<const char*>(jsc_value_typed_array_get_data(value, &length));
  out = std::string_view(data ? data : "", data ? length : 0);
  return true;
}

void finish(PendingCall* call, bool ok, JSCValue* value) {
  JSCContext* context = jsc_value_get_context(call->done);
  JSCValue* flag = jsc_value_new_boolean(context, ok);
  JSCValue* args[] = {flag, value};
  JSCValue* result = jsc_value_function_callv(call->done, value ? 2 : 1, args);
  if (result) g_object_unref(result);
  g_object_unref(flag);
  g_object_unref(call->done);
  delete call;
}

// The answer is read into one buffer kept from call to call: fresh memory costs far more to
// touch than the copy itself. A buffer grown past kKeptBuffer is let go after the call.
constexpr std::size_t kKeptBuffer = 8u << 20;

std::string& answer_buffer() {
  static std::string buffer;
  return buffer;
}

JSCValue* string_value(JSCContext* context, std::string_view text) {
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

bool is_empty_string(JSCValue* value) {
  JSCValue* length = jsc_value_object_get_property(value, "length");
  const bool empty = jsc_value_to_int32(length) == 0;
  g_object_unref(length);
  return empty;
}

JSCValue* answer_value(JSCContext* context, bool json, std::string_view text) {
  if (json) {
    const std::string terminated(text);
    return jsc_value_new_from_json(context, terminated.c_str());
  }
  JSCValue* value = string_value(context, text);
  // The engine turns bytes that are not UTF-8 into the empty text; those get U+FFFD instead.
  if (text.empty() || !is_empty_string(value)) return value;
  g_object_unref(value);
  char* mended = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  value = string_value(context, mended);
  g_free(mended);
  return value;
}

// Zeroes what the buffer held (an opened text is the page's plain text) and lets a large one go.
void clear_answer_buffer(std::size_t used) {
  std::string& buffer = answer_buffer();
  explicit_bzero(buffer.data(), used);
  if (buffer.capacity() > kKeptBuffer) std::string().swap(buffer);
}

// Answers the call with the reply in `parameters` and `fds`, or as not taken when they are no
// reply.
void answer_call(PendingCall* call, GVariant* parameters, GUnixFDList* fds) {
  const auto answer = orvane::read_byte_call_reply(parameters, fds, answer_buffer());
  if (!answer) {
    finish(call, false, nullptr);
    return;
  }
  JSCValue* value = answer_value(jsc_value_get_context(call->done), answer->json,
                                 std::string_view(answer_buffer().data(), answer->size));
  clear_answer_buffer(answer->size);
  finish(call, answer->ok, value);
  if (value) g_object_unref(value);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  if (!reply) {
    finish(call, false, nullptr);
    return;
  }
  answer_call(call, webkit_user_message_get_parameters(reply),
              webkit_user_message_get_fd_list(reply));
  g_object_unref(reply);
}

// The page's socket to the host and the calls sent over it that await their reply. It lives as
// the page's data, so it goes with the page.
struct PageChannel {
  std::unique_ptr<orvane::ByteSocket> socket;
  std::uint64_t next_call_id = 1;
  std::unordered_map<std::uint64_t, PendingCall*> pending;

  ~PageChannel() {
    socket.reset();
    // The page is going: no script is left to hear these.
    for (auto& [id, call] : pending) {
      g_object_unref(call->done);
      delete call;
    }
  }
};

constexpr const char* kChannelKey = "orvane-page-channel";

PageChannel* channel_of(WebKitWebPage* page) {
  return static_cast<PageChannel*>(g_object_get_data(G_OBJECT(page), kChannelKey));
}

void on_socket_frame(PageChannel* channel, orvane::ByteFrame frame) {
  const auto found = channel->pending.find(frame.call_id);
  if (found == channel->pending.end()) return;
  PendingCall* call = found->second;
  channel->pending.erase(found);
  answer_call(call, frame.message.parameters(), frame.message.fds());
}

// The host went, or sent what is no frame: the calls in flight were not taken, so the bridge
// sends them again by its message road, and calls from now on take the user message.
void on_socket_closed(PageChannel* channel) {
  const std::unique_ptr<orvane::ByteSocket> closed = std::move(channel->socket);
  auto pending = std::move(channel->pending);
  channel->pending.clear();
  for (auto& [id, call] : pending) finish(call, false, nullptr);
}

void on_socket_reply(GObject* source, GAsyncResult* result, gpointer) {
  auto* page = WEBKIT_WEB_PAGE(source);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(page, result, nullptr);
  if (!reply) return;
  GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
  orvane::OwnedFd end(
      fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1);
  g_object_unref(reply);
  PageChannel* channel = channel_of(page);
  if (!end || !channel) return;
  channel->socket = std::make_unique<orvane::ByteSocket>(
      std::move(end),
      [channel](orvane::ByteFrame frame) { on_socket_frame(channel, std::move(frame)); },
      [channel] { on_socket_closed(channel); });
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_object_set_data_full(G_OBJECT(page), kChannelKey, new PageChannel(),
                         [](gpointer data) { delete static_cast<PageChannel*>(data); });
  webkit_web_page_send_message_to_view(
      page,
      webkit_user_message_new(orvane::kByteSocketMessage,
                              g_variant_new_uint64(webkit_web_page_get_id(page))),
      nullptr, on_socket_reply, nullptr);
}

// Over the socket when it is up; false when it is not or the frame could not go.
bool send_over_socket(WebKitWebPage* page, const orvane::ByteMessage& request, JSCValue* done) {
  PageChannel* channel = channel_of(page);
  if (!channel || !channel->socket) return false;
  const std::uint64_t id = channel->next_call_id++;
  if (!channel->socket->send(id, request)) return false;
  channel->pending.emplace(id, new PendingCall{JSC_VALUE(g_object_ref(done))});
  return true;
}

gboolean send_byte_call(GPtrArray* args, gpointer data) {
  const auto* page_ref = static_cast<const PageRef*>(data);
  if (args->len != 5) return FALSE;
  auto* command = static_cast<JSCValue*>(args->pdata[0]);
  auto* key = static_cast<JSCValue*>(args->pdata[1]);
  auto* done = static_cast<JSCValue*>(args->pdata[4]);
  std::string_view label, text;
  if (!jsc_value_is_string(command) || !jsc_value_is_string(key) ||
      !uint8_bytes(static_cast<JSCValue*>(args->pdata[2]), label) ||
      !uint8_bytes(static_cast<JSCValue*>(args->pdata[3]), text) || !jsc_value_is_function(done))
    return FALSE;
  WebKitWebPage* page = webkit_web_extension_get_page(page_ref->extension, page_ref->page_id);
  if (!page) return FALSE;

  const auto request = orvane::byte_call_request(text_of(command), text_of(key), label, text);
  if (!request) return FALSE;
  if (send_over_socket(page, *request, done)) return TRUE;
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      orvane::kByteCallMessage, request->parameters(), request->fds());
  auto* call = new PendingCall{JSC_VALUE(g_object_ref(done))};
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, call);
  return TRUE;
}

void free_page_ref(gpointer data) {
  delete static_cast<PageRef*>(data);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer extension) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* ref = new PageRef{WEBKIT_WEB_EXTENSION(extension), webkit_web_page_get_id(page)};
  JSCValue* function = jsc_value_new_function_variadic(
      context, kFunctionName, G_CALLBACK(send_byte_call), ref, free_page_ref, G_TYPE_BOOLEAN);
  JSCValue* global = jsc_context_get_global_object(context);
  // Neither writable nor configurable: the bridge takes it before any page script runs, and
  // nothing can put another function in its place.
  jsc_value_object_define_property_data(global, kFunctionName, JSCValuePropertyFlags(0), function);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), extension);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
