#pragma once
// One-time move of the web data and settings of a run inside the Flatpak container
// (~/.var/app/<id>/data/<id>/{webkit,settings.json}) to this user's own data folder. Copies,
// verifies, asks when both places hold chats, keeps every older copy under a new name and
// deletes nothing. Main thread, before the window opens; its alerts block until answered.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "src/base/status.h"
#include "src/migrate/move_texts.h"

namespace orvane {

struct MovePaths {
  std::filesystem::path old_web;       // the container's web data
  std::filesystem::path old_settings;  // the container's settings.json
  std::filesystem::path app_data;      // this user's data folder, also the web data's parent
  std::filesystem::path current_web;   // app_data/webkit
  std::filesystem::path new_settings;  // app_data/settings.json
  std::filesystem::path marker;        // app_data/.moved-from-sandbox-container
};

// From HOME, the user data folder ($XDG_DATA_HOME or ~/.local/share) and the bundle id.
MovePaths move_paths(const std::filesystem::path& home, const std::filesystem::path& user_data,
                     const std::string& bundle_id);

// The steps an attempt may fail at; tests fail each one (as root no permission stops a write).
enum class MoveStep { folders, clear, copy, place, settings, marker };

struct MoveSeams {
  std::function<bool(MoveStep)> fail;  // true = fail this step
  // Called once the copy is written and synced, before it is compared with the container.
  std::function<void(const std::filesystem::path& copy)> copied;
  // The choice alert: true when the user keeps the newer (current) data.
  std::function<bool()> keep_newer;
  int64_t now = 0;  // whole seconds since 1970, once per attempt
};

// Ok when everything is moved or there was nothing to move; else the detail says what failed.
Status move_attempt(const MovePaths& paths, const MoveSeams& seams);

// True inside a Flatpak sandbox, where nothing moves.
bool running_in_flatpak();

void move_out_of_sandbox_container();

}  // namespace orvane
