#include "src/lib/page_message.h"

#include <glib.h>

namespace orvane {
namespace {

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

}  // namespace

std::string page_command_name(JSCValue* message) {
  return text_property(message, "cmd").value_or("");
}

std::optional<std::string> page_invoke_key(JSCValue* message) {
  return text_property(message, "key");
}

CommandCall read_page_call(JSCValue* message) {
  return CommandCall{page_command_name(message), payload_of(message)};
}

JSCValue* page_reply_value(JSCContext* context, const CommandResult& result) {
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
  return jsc_value_new_string(context, text.c_str());
}

}  // namespace orvane
