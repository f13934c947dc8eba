#pragma once
// The one native entry for command calls of the page. Called on the main thread: a sync command
// runs inline and is answered before dispatch_command returns; an async one is copied into a
// task on the async runtime and answered from its worker. Every handled call is answered
// exactly once, also when its body throws.
#include "src/commands/command_table.h"

#include <atomic>
#include <functional>
#include <memory>

namespace orvane {

// Takes the one answer of a call. Copies share the call; the first answer wins and later ones
// are dropped. Any thread may answer; the sink runs on the answering thread. When the last copy
// goes away unanswered, the sink still gets a failure, so a page promise never hangs.
class Responder {
 public:
  using Sink = std::function<void(const CommandResult&)>;

  Responder(std::string command, Sink sink);

  void answer(const CommandResult& result) const;
  bool answered() const;

 private:
  struct State {
    std::string command;
    Sink sink;
    std::atomic<bool> done{false};
    ~State();
  };
  std::shared_ptr<State> state_;
};

enum class DispatchOutcome { handled, not_handled };

// How many calls of one async command hold a worker at once; its further calls wait in order,
// holding none, so no command can take the whole pool from the others.
inline constexpr std::size_t kMaxWorkersPerCommand = 8;

// Answers (sync) or starts the task that answers (async) for a name in `table`; a name not in
// `table` is not handled and not answered.
DispatchOutcome dispatch_command(const CommandCall& call, const Responder& responder,
                                 std::span<const CommandEntry> table);

// The failure text answered when a body throws or a call is dropped unanswered.
std::string command_failed_text(std::string_view command);

}  // namespace orvane
