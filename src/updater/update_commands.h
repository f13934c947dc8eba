#pragma once
// The updater's command bodies.
#include "src/host_base/command_result.h"

namespace orvane {

CommandResult cmd_update_check();    // async
CommandResult cmd_update_install();  // async
CommandResult cmd_update_status();

}  // namespace orvane
