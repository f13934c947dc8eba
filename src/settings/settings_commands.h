#pragma once
// The settings file's command bodies. Sync: the main thread.
#include "src/host_base/command_result.h"
#include "src/settings/settings.h"

namespace orvane {

CommandResult cmd_app_info();
CommandResult cmd_app_settings();
CommandResult cmd_app_set_settings(const SettingsPatch& patch);

}  // namespace orvane
