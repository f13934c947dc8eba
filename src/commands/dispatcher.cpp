#include "src/commands/dispatcher.h"

#include "src/host_base/async_runtime.h"

namespace orvane {

Responder::Responder(std::string command, Sink sink) : state_(std::make_shared<State>()) {
  state_->command = std::move(command);
  state_->sink = std::move(sink);
}

void Responder::answer(const CommandResult& result) const {
  if (state_->done.exchange(true)) return;
  state_->sink(result);
}

bool Responder::answered() const {
  return state_->done.load();
}

Responder::State::~State() {
  if (!done.exchange(true)) sink(CommandResult::failure(command_failed_text(command)));
}

std::string command_failed_text(std::string_view command) {
  return "command " + std::string(command) + " failed";
}

namespace {

// The task boundary: nothing thrown by a body gets past here.
CommandResult run_guarded(const CommandEntry& entry, const CommandCall& call) {
  try {
    return entry.invoke(CommandArgs(call));
  } catch (...) {
    return CommandResult::failure(command_failed_text(call.name));
  }
}

}  // namespace

DispatchOutcome dispatch_command(const CommandCall& call, const Responder& responder,
                                 std::span<const CommandEntry> table) {
  const CommandEntry* entry = find_command(table, call.name);
  if (!entry) return DispatchOutcome::not_handled;
  if (entry->run == CommandRun::sync) {
    responder.answer(run_guarded(*entry, call));
    return DispatchOutcome::handled;
  }
  // The entry lives in a static table; the call is copied so the page's message can go.
  spawn_async([entry, call, responder] { responder.answer(run_guarded(*entry, call)); });
  return DispatchOutcome::handled;
}

}  // namespace orvane
