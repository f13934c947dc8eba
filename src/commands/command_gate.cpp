#include "src/commands/command_gate.h"

namespace orvane {

namespace {

// Longer than any command name: such a name is the caller's text, not one to send back.
constexpr std::size_t kMaxShownCommandName = 64;

std::string shown_name(std::string_view command) {
  return command.size() <= kMaxShownCommandName ? std::string(command) : std::string();
}

}  // namespace

std::string not_allowed_text(std::string_view command) {
  return "Command " + shown_name(command) + " not allowed by ACL";
}

std::string not_found_text(std::string_view command) {
  return "Command " + shown_name(command) + " not found";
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
