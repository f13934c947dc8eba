#pragma once
// The answer of one command body: a JSON value on success, or one fixed error text that the
// page receives as the bare rejection text. Bodies are free functions returning this; the
// dispatcher turns it into exactly one reply.
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace orvane {

// Ordered, so objects keep the member order their record gives.
using Json = nlohmann::ordered_json;

struct CommandResult {
  bool ok = true;
  Json value;         // success value; null for commands without a result
  std::string error;  // failure text when !ok

  static CommandResult success(Json v = nullptr) { return {true, std::move(v), {}}; }
  static CommandResult failure(std::string text) { return {false, nullptr, std::move(text)}; }
};

}  // namespace orvane
