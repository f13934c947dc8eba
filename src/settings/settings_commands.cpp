/*
 * Answers the web client's settings and app information requests by calling the settings functions
 * and wrapping their results as JSON.
 */
#include "src/settings/settings_commands.h"
#include "src/host_base/app_state.h"
#include "src/settings/settings.h"

namespace orvane {

CommandResult cmd_app_settings() {
  return CommandResult::success(settings_to_json(load_settings()));
}

CommandResult cmd_app_set_settings(const SettingsPatch& patch) {
  Result<Settings> saved = update_settings([&](Settings& s) { apply_settings_patch(s, patch); });
  if (!saved.ok()) return saved.status();
  // Answers what was saved, not what was asked: a patch of 5000 minutes comes back as 1440.
  return CommandResult::success(settings_to_json(*saved));
}

CommandResult cmd_app_info() {
  Json info = Json::object();
  info["version"] = ORVANE_VERSION;
  info["channel"] = load_settings().channel;
  // Where "Download update" points when this copy cannot replace itself.
  info["downloadHost"] = download_host();
  return CommandResult::success(std::move(info));
}

}  // namespace orvane
