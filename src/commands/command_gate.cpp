#include "src/commands/command_gate.h"

namespace orvane {

std::string not_allowed_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

void handle_command_call(const CommandCall& call, const Responder& responder) {
  if (!is_permitted_command(call.name)) {
    responder.answer(CommandResult::failure(not_allowed_text(call.name)));
    return;
  }
  if (is_event_command(call.name)) {
    responder.answer(CommandResult::success());
    return;
  }
  if (dispatch_command(call, responder, command_table()) == DispatchOutcome::not_handled) {
    responder.answer(CommandResult::failure(not_found_text(call.name)));
  }
}

}  // namespace orvane
