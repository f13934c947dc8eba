/*
 * Looks up a command call's arguments by key and converts them to C++ values, or builds the error
 * text to answer with. Most typed readers go through the read template, which calls lookup, hands
 * the JSON value to a lambda and wraps the lambda's message with the command and key;
 * optional_boolean uses lookup_optional directly. In the lookups a null pointer means that the
 * Status parameter holds the failure. CommandArgs keeps a reference to the call, which must
 * therefore outlive it.
 */
#include "src/host_base/command_args.h"

namespace orvane {
namespace {

// Names the JSON type and, for scalars other than null, adds the value; arrays and objects are
// named only, which keeps their contents out of the error text.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string:
      // dump throws on invalid UTF-8 by default; the replace handler lets the error text be built
      // even for such a string.
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

}  // namespace

// For the number 5 and "a string" the result is "invalid type: integer `5`, expected a string".
std::string invalid_type_message(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view message) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(message);
}

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

// The pointer leads into the call's own list, and the first entry for a key wins.
const std::string* CommandArgs::unreadable_message(std::string_view key) const {
  for (const UnreadableArgument& argument : call_.unreadable) {
    if (argument.key == key) return &argument.message;
  }
  return nullptr;
}

namespace {
// What an optional argument reads as when the call leaves it out.
const Json kAbsent = nullptr;
}  // namespace

// A missing key gives the address of kAbsent, which callers can tell from a null that the page
// sent, although both hold JSON null.
const Json* CommandArgs::lookup_optional(std::string_view key, Status& failure) const {
  // Must come first: std::get<Json> below throws when the payload holds bytes.
  if (std::holds_alternative<BytesPayload>(call_.payload)) {
    failure = Status::failure(bytes_payload_text(call_.name, key));
    return nullptr;
  }
  // Unreadable keys are not in the payload, so without this check they would pass for absent and
  // an optional argument would quietly take its default.
  if (const std::string* message = unreadable_message(key)) {
    failure = invalid(key, *message);
    return nullptr;
  }
  const Json& object = std::get<Json>(call_.payload);
  // A payload that is no object has no keys, so each argument counts as absent.
  if (!object.is_object()) return &kAbsent;
  const auto it = object.find(key);
  return it == object.end() ? &kAbsent : &*it;
}

const Json* CommandArgs::lookup(std::string_view key, Status& failure) const {
  const Json* value = lookup_optional(key, failure);
  // Compares addresses, not values: a null sent by the page goes on to the reader, so text()
  // answers "invalid type: null, expected a string" rather than the missing-key text.
  if (value == &kAbsent) {
    failure = Status::failure(missing_key_text(call_.name, key));
    return nullptr;
  }
  return value;
}

Status CommandArgs::invalid(std::string_view key, std::string_view message) const {
  return Status::failure(invalid_args_text(call_.name, key, message));
}

Result<std::string> CommandArgs::text(std::string_view key) const {
  return read<std::string>(key,
                           [](const Json& v, std::string& message) -> std::optional<std::string> {
                             if (v.is_string()) return v.get<std::string>();
                             message = invalid_type_message(v, "a string");
                             return std::nullopt;
                           });
}

Result<bool> CommandArgs::boolean(std::string_view key) const {
  return read<bool>(key, [](const Json& v, std::string& message) -> std::optional<bool> {
    // Nothing is coerced: 1 and "true" are refused.
    if (v.is_boolean()) return v.get<bool>();
    message = invalid_type_message(v, "a boolean");
    return std::nullopt;
  });
}

Result<bool> CommandArgs::optional_boolean(std::string_view key) const {
  Status failure;
  const Json* value = lookup_optional(key, failure);
  if (!value) return failure;
  // Covers both cases at once, since kAbsent is itself a JSON null.
  if (value->is_null()) return false;
  if (value->is_boolean()) return value->get<bool>();
  return invalid(key, invalid_type_message(*value, "a boolean"));
}

Result<std::vector<std::string>> CommandArgs::text_array(std::string_view key) const {
  using Texts = std::vector<std::string>;
  return read<Texts>(key, [](const Json& v, std::string& message) -> std::optional<Texts> {
    if (!v.is_array()) {
      message = invalid_type_message(v, "a sequence");
      return std::nullopt;
    }
    Texts texts;
    texts.reserve(v.size());
    // The first element of another type fails the whole argument, and the message describes that
    // element without its position: ["a", 5] reports the integer 5.
    for (const Json& element : v) {
      if (!element.is_string()) {
        message = invalid_type_message(element, "a string");
        return std::nullopt;
      }
      texts.push_back(element.get<std::string>());
    }
    return texts;
  });
}

Result<Json> CommandArgs::array(std::string_view key) const {
  return read<Json>(key, [](const Json& v, std::string& message) -> std::optional<Json> {
    // Returns a copy, so the result stays valid after the call is gone.
    if (v.is_array()) return v;
    message = invalid_type_message(v, "a sequence");
    return std::nullopt;
  });
}

}  // namespace orvane
