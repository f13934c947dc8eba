#include "src/core/page_message.h"

#include <glib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {
namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Value = std::unique_ptr<JSCValue, Unref>;

struct StrvFree {
  void operator()(char** names) const { g_strfreev(names); }
};

// Deeper argument trees than any command takes are refused rather than walked.
constexpr int kMaxDepth = 128;
constexpr const char* kLoneSurrogate = "lone surrogate in text";
constexpr const char* kTooDeep = "recursion limit exceeded";
constexpr const char* kCyclic = "cyclic structure";
constexpr const char* kNotJson = "invalid type: expected a JSON value";

Value property(JSCValue* object, const char* name) {
  return Value(jsc_value_object_get_property(object, name));
}

bool is_well_formed(JSCValue* text) {
  Value answer(jsc_value_object_invoke_method(text, "isWellFormed", G_TYPE_NONE));
  return answer && jsc_value_to_boolean(answer.get());
}

// The text's UTF-8 bytes, NUL bytes included; none when it holds half of a surrogate pair
// (the engine's conversion would stop there and cut the text short).
std::optional<std::string> text_of(JSCValue* text) {
  if (!is_well_formed(text)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data ? data : "", size);
  g_bytes_unref(bytes);
  return out;
}

std::optional<std::string> text_property(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return std::nullopt;
  Value value = property(object, name);
  if (!jsc_value_is_string(value.get())) return std::nullopt;
  return text_of(value.get());
}

// A JavaScript number as its JSON text would read: whole numbers as integers, anything not
// finite as null. Past 2^53 a number is not an exact integer any more (its JSON text is not
// either), so it stays a floating-point number.
Json number_json(double number) {
  constexpr double kMaxSafeInteger = 9007199254740991.0;
  if (!std::isfinite(number)) return nullptr;
  if (number != std::trunc(number) || std::fabs(number) > kMaxSafeInteger) return number;
  if (number >= 0) return static_cast<std::uint64_t>(number);
  return static_cast<std::int64_t>(number);
}

// Reads a value into JSON as JSON.stringify and a JSON reader would, without the text in
// between: undefined and functions are left out of objects and are null in arrays.
class JsonReader {
 public:
  enum class Outcome { value, absent, unreadable };

  Outcome read(JSCValue* value, Json& out, int depth) {
    if (jsc_value_is_undefined(value) || jsc_value_is_function(value)) return Outcome::absent;
    if (jsc_value_is_null(value)) {
      out = nullptr;
    } else if (jsc_value_is_boolean(value)) {
      out = static_cast<bool>(jsc_value_to_boolean(value));
    } else if (jsc_value_is_number(value)) {
      out = number_json(jsc_value_to_double(value));
    } else if (jsc_value_is_string(value)) {
      std::optional<std::string> text = text_of(value);
      if (!text) return fail(kLoneSurrogate);
      out = std::move(*text);
    } else if (jsc_value_is_object(value)) {
      return read_container(value, out, depth);
    } else {
      return fail(kNotJson);
    }
    return Outcome::value;
  }

  const std::string& message() const { return message_; }

 private:
  Outcome fail(const char* message) {
    message_ = message;
    return Outcome::unreadable;
  }

  Outcome read_container(JSCValue* value, Json& out, int depth) {
    if (depth >= kMaxDepth) return fail(kTooDeep);
    // The context hands out one wrapper per JavaScript value while it is held, and every
    // value on the open path is held, so a repeated pointer is a cycle.
    for (JSCValue* open : open_) {
      if (open == value) return fail(kCyclic);
    }
    open_.push_back(value);
    const Outcome outcome =
        jsc_value_is_array(value) ? read_array(value, out, depth) : read_object(value, out, depth);
    open_.pop_back();
    return outcome;
  }

  Outcome read_array(JSCValue* value, Json& out, int depth) {
    const Value length = property(value, "length");
    const double count = jsc_value_to_double(length.get());
    out = Json::array();
    for (guint i = 0; i < count; ++i) {
      const Value item(jsc_value_object_get_property_at_index(value, i));
      Json element;
      const Outcome outcome = read(item.get(), element, depth + 1);
      if (outcome == Outcome::unreadable) return outcome;
      out.push_back(outcome == Outcome::value ? std::move(element) : Json(nullptr));
    }
    return Outcome::value;
  }

  Outcome read_object(JSCValue* value, Json& out, int depth) {
    const std::unique_ptr<char*, StrvFree> names(jsc_value_object_enumerate_properties(value));
    out = Json::object();
    for (char** name = names.get(); name && *name; ++name) {
      // A name holding half of a surrogate pair comes out cut short and finds nothing.
      if (!jsc_value_object_has_property(value, *name)) return fail(kLoneSurrogate);
      Json member;
      const Outcome outcome = read(property(value, *name).get(), member, depth + 1);
      if (outcome == Outcome::unreadable) return outcome;
      if (outcome == Outcome::value) out[*name] = std::move(member);
    }
    return Outcome::value;
  }

  std::vector<JSCValue*> open_;
  std::string message_;
};

// The argument object key by key, so that a value which cannot be read is recorded under its
// key instead of costing the call all of its arguments.
void read_argument_object(JSCValue* args, CommandCall& call) {
  const std::unique_ptr<char*, StrvFree> names(jsc_value_object_enumerate_properties(args));
  Json object = Json::object();
  for (char** name = names.get(); name && *name; ++name) {
    // A key cut short by a lone surrogate cannot be one that a command reads.
    if (!jsc_value_object_has_property(args, *name)) continue;
    JsonReader reader;
    Json value;
    switch (reader.read(property(args, *name).get(), value, 1)) {
      case JsonReader::Outcome::value:
        object[*name] = std::move(value);
        break;
      case JsonReader::Outcome::absent:
        break;
      case JsonReader::Outcome::unreadable:
        call.unreadable.push_back({*name, reader.message()});
        break;
    }
  }
  call.payload = std::move(object);
}

// Raw bytes travel as a list of byte values (typed arrays do not survive the message
// boundary); they are few and never on a hot path, so their JSON text is good enough.
BytesPayload bytes_of(JSCValue* list) {
  BytesPayload bytes;
  // The bridge sends no more; a longer list is not converted at all, and no command reads
  // raw bytes, so its refusal is the same.
  constexpr double kMaxRawBytes = 64 * 1024;
  if (!jsc_value_is_array(list) ||
      !(jsc_value_to_double(property(list, "length").get()) <= kMaxRawBytes))
    return bytes;
  char* json = jsc_value_to_json(list, 0);
  const Json values = json ? Json::parse(json, nullptr, false) : Json();
  g_free(json);
  if (!values.is_array()) return bytes;
  for (const Json& b : values) {
    if (b.is_number_unsigned() && b.get<unsigned>() < 256)
      bytes.push_back(static_cast<std::uint8_t>(b.get<unsigned>()));
  }
  return bytes;
}

// The call's arguments: `bytes` for raw bytes, else `args`; a call without arguments (absent,
// undefined or null) carries an empty object.
void read_payload(JSCValue* message, CommandCall& call) {
  if (!jsc_value_is_object(message)) return;
  if (jsc_value_object_has_property(message, "bytes")) {
    call.payload = bytes_of(property(message, "bytes").get());
    return;
  }
  const Value args = property(message, "args");
  if (jsc_value_is_object(args.get()) && !jsc_value_is_array(args.get()) &&
      !jsc_value_is_function(args.get())) {
    read_argument_object(args.get(), call);
    return;
  }
  JsonReader reader;
  Json value;
  if (reader.read(args.get(), value, 0) == JsonReader::Outcome::value && !value.is_null())
    call.payload = std::move(value);
}

// A text value for the page; none when `text` is not UTF-8, which the engine would turn into
// the empty text.
JSCValue* text_value(JSCContext* context, const std::string& text) {
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  if (!text.empty()) {
    const Value length = property(value, "length");
    if (jsc_value_to_int32(length.get()) == 0) {
      g_object_unref(value);
      return nullptr;
    }
  }
  return value;
}

}  // namespace

std::string page_command_name(JSCValue* message) {
  return text_property(message, "cmd").value_or("");
}

std::optional<std::string> page_invoke_key(JSCValue* message) {
  return text_property(message, "key");
}

CommandCall read_page_call(JSCValue* message) {
  CommandCall call{page_command_name(message)};
  read_payload(message, call);
  return call;
}

JSCValue* page_reply_value(JSCContext* context, const CommandResult& result) {
  // A text answer goes as a text inside a small object: no escaping here and no parsing in
  // the page, which is where the time of a large seal or open went.
  if (result.ok() && result.value().is_string()) {
    if (const Value text{text_value(context, result.value().get_ref<const std::string&>())}) {
      JSCValue* envelope = jsc_value_new_object(context, nullptr, nullptr);
      const Value ok(jsc_value_new_boolean(context, TRUE));
      jsc_value_object_set_property(envelope, "ok", ok.get());
      jsc_value_object_set_property(envelope, "value", text.get());
      return envelope;
    }
  }
  Json envelope = Json::object();
  envelope["ok"] = result.ok();
  if (result.ok()) {
    envelope["value"] = result.value();
  } else {
    envelope["error"] = result.error();
  }
  const std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Everything else is sent as JSON text and parsed by the page: an object handed over as a
  // value loses its member order on the way, and records such as app_info's answer keep theirs.
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

}  // namespace orvane
