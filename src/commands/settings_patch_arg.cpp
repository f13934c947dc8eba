#include "src/commands/settings_patch_arg.h"

#include "src/host_base/command_bodies.h"
#include "src/settings/settings.h"

namespace orvane {

CommandResult run_app_set_settings(const CommandArgs& args) {
  const auto patch = args.read<SettingsPatch>("patch", parse_settings_patch);
  if (!patch) return patch.status();
  return cmd_app_set_settings(*patch);
}

}  // namespace orvane
