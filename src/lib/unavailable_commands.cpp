// Bodies of commands whose subsystems have not landed yet. Each answers one fixed text, so the
// page gets a clear rejection while the command stays in the table with its arguments checked.
// Whoever lands a body deletes its stub here (and only that stub) in the same commit.
#include "src/lib/command_bodies.h"

namespace orvane {
namespace {
CommandResult not_available() {
  return CommandResult::failure("not available");
}
}  // namespace

// --- later subsystems (dictation): each stays until its own unit lands. ---
CommandResult cmd_dictation_start(const std::string&) {
  return not_available();
}
CommandResult cmd_dictation_stop() {
  return not_available();
}

}  // namespace orvane
