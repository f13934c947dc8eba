#pragma once
// Reading one command call's arguments, key by key in table order, with the answers the page
// gets for a missing key, a value of the wrong type or a raw-bytes payload. Pure; any thread.
#include "src/host_base/command_result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane {

using BytesPayload = std::vector<std::uint8_t>;

// A JSON value (normally an object) or raw bytes, as the page sent it. A call without an
// argument object carries an empty JSON object.
using CommandPayload = std::variant<Json, BytesPayload>;

// A key of the argument object whose value could not be read as JSON data, with the reader's
// message (a cycle, a text holding half of a surrogate pair, ...).
struct UnreadableArgument {
  std::string key;
  std::string message;
};

struct CommandCall {
  std::string name;
  CommandPayload payload = Json::object();
  // Left out of `payload`; a command that reads one of these keys answers the invalid-args text
  // for it, as it would for a value of the wrong type.
  std::vector<UnreadableArgument> unreadable = {};
};

// The reader's message for `value` when `expected` (e.g. "a boolean") was wanted.
std::string invalid_type_message(const Json& value, std::string_view expected);

std::string missing_key_text(std::string_view command, std::string_view key);
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view message);
std::string bytes_payload_text(std::string_view command, std::string_view key);

class CommandArgs {
 public:
  explicit CommandArgs(const CommandCall& call) : call_(call) {}

  std::string_view command() const { return call_.name; }

  Result<std::string> text(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  // Absent or null reads as false.
  Result<bool> optional_boolean(std::string_view key) const;
  Result<std::vector<std::string>> text_array(std::string_view key) const;
  // Any JSON array, elements unread (the body checks them).
  Result<Json> array(std::string_view key) const;
  // The raw value of a present key; missing, null or bytes give the matching failure.
  // `reader` turns the value into T or returns the reader's message.
  template <class T, class Reader>
  Result<T> read(std::string_view key, Reader reader) const {
    Status failure;
    const Json* value = lookup(key, failure);
    if (!value) return failure;
    std::string message;
    std::optional<T> parsed = reader(*value, message);
    if (!parsed) return invalid(key, message);
    return std::move(*parsed);
  }

 private:
  // The reader's message when the page sent `key` but it could not be read; else null.
  const std::string* unreadable_message(std::string_view key) const;
  // The present value of `key`, or null with `failure` set (also for a missing key).
  const Json* lookup(std::string_view key, Status& failure) const;
  // Like lookup, but an absent key gives null without a failure.
  const Json* lookup_optional(std::string_view key, Status& failure) const;
  Status invalid(std::string_view key, std::string_view message) const;

  const CommandCall& call_;
};

}  // namespace orvane
