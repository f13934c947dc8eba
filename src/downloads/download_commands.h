#pragma once
// The downloads' command bodies. Sync: the main thread.
#include <string>

#include "src/host_base/command_result.h"

namespace orvane {

CommandResult cmd_save_download(const std::string& name, const std::string& data_base64);
// Shows the Downloads folder in the file manager: false when there is none to show.
CommandResult cmd_open_downloads();

}  // namespace orvane
