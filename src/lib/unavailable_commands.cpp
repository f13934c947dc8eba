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

// --- later subsystems (notifications and reminders, dictation, text recognition): each
// stays until its own unit lands. ---
CommandResult cmd_notify_permission() {
  return not_available();
}
CommandResult cmd_notify_status() {
  return not_available();
}
CommandResult cmd_notify(const std::string&, const std::string&) {
  return not_available();
}
CommandResult cmd_reminders_setup(const std::string&, const std::string&, const std::string&) {
  return not_available();
}
CommandResult cmd_reminders_schedule(const Json&) {
  return not_available();
}
CommandResult cmd_reminders_pending() {
  return not_available();
}
CommandResult cmd_reminders_cancel(const std::vector<std::string>&) {
  return not_available();
}
CommandResult cmd_reminders_clear_delivered(const std::vector<std::string>&) {
  return not_available();
}
CommandResult cmd_reminders_take_responses() {
  return not_available();
}
CommandResult cmd_dictation_start(const std::string&) {
  return not_available();
}
CommandResult cmd_dictation_stop() {
  return not_available();
}

}  // namespace orvane
