#pragma once
// The read_text command body: the text recognised in a photo. Async: a worker of the async
// runtime.
#include <string>

#include "src/host_base/command_result.h"

namespace orvane {

CommandResult cmd_read_text(const std::string& image_base64);

}  // namespace orvane
