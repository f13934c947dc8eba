#pragma once
// Reads the `patch` argument of app_set_settings into a SettingsPatch and runs the body.
#include "src/lib/command_args.h"

namespace orvane {
CommandResult run_app_set_settings(const CommandArgs& args);
}
