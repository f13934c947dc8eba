#pragma once
// The session's command bodies.
#include "src/host_base/command_result.h"

namespace orvane {

CommandResult cmd_session_sign_in();                 // async
CommandResult cmd_session_access_token(bool force);  // async; absent or null force is false
CommandResult cmd_session_sign_out();                // async
CommandResult cmd_session_status();

}  // namespace orvane
