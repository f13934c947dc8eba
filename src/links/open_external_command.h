#pragma once
// The open_external command body. Async: a worker of the async runtime.
#include <string>

#include "src/host_base/command_result.h"

namespace orvane {

// Answers once the launch has ended: true when a browser or mail program was started.
CommandResult cmd_open_external(const std::string& url);

}  // namespace orvane
