#pragma once
// Runs one call through a responder and waits (bounded) for its answer.
#include "src/commands/dispatcher.h"
#include "tests/time_scale.h"

#include <chrono>
#include <future>
#include <optional>

namespace orvane::testing {

template <class Start>
std::optional<CommandResult> answer_of(const std::string& name, Start start) {
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto future = promise->get_future();
  {
    Responder responder(name, [promise](const CommandResult& r) { promise->set_value(r); });
    start(responder);
  }
  if (future.wait_for(scaled(std::chrono::seconds(20))) != std::future_status::ready)
    return std::nullopt;
  return future.get();
}

}  // namespace orvane::testing
