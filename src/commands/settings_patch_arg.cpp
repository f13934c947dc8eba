/*
 * Reads the "patch" argument through parse_settings_patch and runs the settings body only when
 * that succeeds; a failed read is itself the answer.
 */
#include "src/commands/settings_patch_arg.h"

#include "src/settings/settings.h"
#include "src/settings/settings_commands.h"

namespace orvane {

CommandResult run_app_set_settings(const CommandArgs& args) {
  const auto patch = args.read<SettingsPatch>("patch", parse_settings_patch);
  if (!patch) return patch.status();
  return cmd_app_set_settings(*patch);
}

}  // namespace orvane
