#pragma once
// Reads the `patch` argument of app_set_settings into a SettingsPatch and runs the body.
#include "src/host_base/command_args.h"

namespace orvane {
CommandResult run_app_set_settings(const CommandArgs& args);
}
