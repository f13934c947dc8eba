#include "src/lib/command_bodies.h"

namespace orvane {
// Refuses every link until the URL policy lands.
CommandResult cmd_open_external(const std::string&) { return CommandResult::success(false); }
}  // namespace orvane
