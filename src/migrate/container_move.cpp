/*
 * Brings web data and settings from the container's folder to the user's data folder, with a
 * marker file as the record that it is done. move_out_of_sandbox_container works out paths and
 * texts and repeats move_attempt until it succeeds or the user quits. An attempt copies the web
 * data to a side folder, syncs it, compares totals and only then renames it into place; the
 * settings follow and the marker comes last. That order matters: after a stop anywhere before the
 * marker, the next start looks again.
 */
#include "src/migrate/container_move.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>

#include "native/misc/qx_misc.h"

namespace orvane {
namespace fs = std::filesystem;
namespace {

struct Totals {
  uintmax_t files = 0;
  uintmax_t bytes = 0;
};

// Metadata of the path itself, never of what a link points to.
std::optional<bool> exists_here(const fs::path& path, std::string& error) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // Tested before ec, because a missing path may set ec too, and absence is an ordinary answer
  // here, not an error.
  if (status.type() == fs::file_type::not_found) return false;
  if (ec) {
    error = "cannot read " + path.string() + ": " + ec.message();
    return std::nullopt;
  }
  return true;
}

// Syncing a file makes its content durable; syncing a folder does so for the names created or
// renamed in it. O_DIRECTORY makes the open fail on anything but a folder.
bool sync_path(const fs::path& path, bool directory) {
  const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Folders by recursion, regular files with content and permissions, synced; links and other
// entries are left out, so no link can pull another tree (the home folder) into the copy.
std::string copy_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return "cannot create " + to.string() + ": " + ec.message();
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path source = it->path();
    const fs::path target = to / source.filename();
    const fs::file_status status = fs::symlink_status(source, ec);
    if (ec) break;
    if (status.type() == fs::file_type::directory) {
      if (std::string error = copy_tree(source, target); !error.empty()) return error;
    } else if (status.type() == fs::file_type::regular) {
      fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
      if (ec) return "cannot copy " + source.string() + ": " + ec.message();
    }
  }
  // A failed increment also ends the loop, so this test tells a read error from the normal end of
  // the folder.
  if (ec) return "cannot read " + from.string() + ": " + ec.message();
  return {};
}

// One flush of the file system holding `path`, so the whole copy is on disk before anything
// (the marker above all) says it is done.
bool sync_file_system(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::syncfs(fd) == 0;
  ::close(fd);
  return ok;
}

// Counts regular files only, as copy_tree copies only those, so a skipped link cannot make the two
// sides differ. Files of 10 and 20 bytes plus a link give files = 2 and bytes = 30.
Totals totals_of(const fs::path& folder) {
  Totals totals;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (!ec && status.type() == fs::file_type::regular) {
      totals.files += 1;
      totals.bytes += it->file_size(ec);
    }
  }
  return totals;
}

fs::file_time_type newest_change(const fs::path& folder) {
  std::error_code ec;
  fs::file_time_type newest = fs::last_write_time(folder, ec);
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so an entry whose time cannot be read is passed over without ending
    // the walk.
    std::error_code own;
    const fs::file_time_type time = fs::last_write_time(it->path(), own);
    if (!own && time > newest) newest = time;
  }
  return newest;
}

// rename replaces an existing file in one step but refuses a folder that is not empty, so existing
// web data must be moved aside first.
bool rename_path(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Written beside the target and renamed in, so an interrupted copy never leaves a partial
// settings file that later starts would read as defaults.
std::string copy_settings(const fs::path& from, const fs::path& to) {
  const fs::path temporary = to.string() + ".moving";
  std::error_code ec;
  // copy_file without options refuses an existing target, so a leftover from an interrupted run
  // has to go first.
  fs::remove(temporary, ec);
  fs::copy_file(from, temporary, ec);
  if (ec) return "cannot copy the settings: " + ec.message();
  if (!sync_path(temporary, false) || !rename_path(temporary, to)) {
    fs::remove(temporary, ec);
    return "cannot write the settings";
  }
  sync_path(to.parent_path(), true);
  return {};
}

// A clock set before 1970 gives "0", which keeps a minus sign out of the folder names.
std::string suffix(int64_t now) {
  return std::to_string(now < 0 ? 0 : now);
}

Status failed(std::string error) {
  return Status::failure(std::move(error));
}

}  // namespace

// Only builds paths and touches no file. With home /home/u and id app.x, old_web is
// /home/u/.var/app/app.x/data/app.x/webkit.
MovePaths move_paths(const fs::path& home, const fs::path& user_data, const std::string& id) {
  MovePaths paths;
  const fs::path container = home / ".var" / "app" / id / "data" / id;
  paths.old_web = container / "webkit";
  paths.old_settings = container / "settings.json";
  paths.app_data = user_data / id;
  paths.current_web = paths.app_data / "webkit";
  paths.new_settings = paths.app_data / "settings.json";
  paths.marker = paths.app_data / ".moved-from-sandbox-container";
  return paths;
}

Status move_attempt(const MovePaths& paths, const MoveSeams& seams) {
  const auto fails = [&](MoveStep step) { return seams.fail && seams.fail(step); };
  std::string error;
  const auto marker = exists_here(paths.marker, error);
  if (!marker) return failed(error);
  if (*marker) return Status::ok();
  const auto old_web = exists_here(paths.old_web, error);
  if (!old_web) return failed(error);
  const auto old_settings = exists_here(paths.old_settings, error);
  if (!old_settings) return failed(error);
  if (!*old_web && !*old_settings) return Status::ok();  // nothing to move; look again next time

  std::error_code ec;
  if (fails(MoveStep::folders)) return failed("cannot create the data folder");
  fs::create_directories(paths.app_data, ec);
  if (ec) return failed("cannot create " + paths.app_data.string() + ": " + ec.message());

  if (*old_web) {
    const fs::path moving = paths.app_data / ("webkit.moving-" + suffix(seams.now));
    if (fails(MoveStep::clear)) return failed("cannot clear an earlier copy");
    // Removing a folder that does not exist is no error, so this also passes on a first attempt.
    fs::remove_all(moving, ec);
    if (ec) return failed("cannot clear " + moving.string() + ": " + ec.message());
    error = fails(MoveStep::copy) ? "cannot copy" : copy_tree(paths.old_web, moving);
    if (error.empty() && !sync_file_system(moving)) error = "cannot sync the copy";
    if (error.empty() && seams.copied) seams.copied(moving);
    if (error.empty()) {
      const Totals source = totals_of(paths.old_web), copy = totals_of(moving);
      // Compares file count and total size, not content: 3 files of 90 bytes in all against 3
      // files of 80 fail the attempt.
      if (source.files != copy.files || source.bytes != copy.bytes)
        error = "the copy is incomplete";
    }
    if (!error.empty()) {
      fs::remove_all(moving, ec);
      return failed(error);
    }

    const auto current = exists_here(paths.current_web, error);
    if (!current) return failed(error);
    if (fails(MoveStep::place)) return failed("cannot put the copy in place");
    // Without current data the copy is renamed in. With current data the user is asked only if it
    // is newer: container 100 against current 200 asks, while 200 against 100, or equal times,
    // puts the container's copy in use. Whichever side is not used stays under a name of its own.
    if (!*current) {
      if (!rename_path(moving, paths.current_web)) return failed("cannot put the copy in place");
    } else if (newest_change(paths.old_web) < newest_change(paths.current_web) &&
               seams.keep_newer && seams.keep_newer()) {
      if (!rename_path(moving, paths.app_data / ("webkit.from-container-" + suffix(seams.now)))) {
        return failed("cannot keep the container's copy");
      }
    } else {
      // The first rename frees the name and the second fills it. If the run stops between them,
      // the next attempt finds no current web data and renames a fresh copy in.
      if (!rename_path(paths.current_web,
                       paths.app_data / ("webkit.before-move-" + suffix(seams.now))) ||
          !rename_path(moving, paths.current_web)) {
        return failed("cannot put the copy in place");
      }
    }
    sync_path(paths.app_data, true);
  }

  if (*old_settings) {
    const auto present = exists_here(paths.new_settings, error);
    if (!present) return failed(error);
    if (!*present) {  // an existing settings file is never overwritten
      error = fails(MoveStep::settings) ? "cannot write the settings"
                                        : copy_settings(paths.old_settings, paths.new_settings);
      if (!error.empty()) return failed(error);
    }
  }

  if (fails(MoveStep::marker)) return failed("cannot write the marker");
  {
    // The marker stays empty, since only its existence is tested. The block closes the stream
    // before the file is synced.
    std::ofstream out(paths.marker, std::ios::binary | std::ios::trunc);
    if (!out) return failed("cannot write the marker");
  }
  if (!sync_path(paths.marker, false)) return failed("cannot write the marker");
  sync_path(paths.app_data, true);
  return Status::ok();
}

bool running_in_flatpak() {
  const char* id = std::getenv("FLATPAK_ID");
  if (id && *id) return true;
  std::error_code ec;
  return fs::exists("/.flatpak-info", ec);
}

void move_out_of_sandbox_container() {
  const char* home = std::getenv("HOME");
  if (!home || !*home || running_in_flatpak()) return;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and ~/.local/share
  // is used instead.
  const fs::path user_data = xdg && *xdg && fs::path(xdg).is_absolute()
                                 ? fs::path(xdg)
                                 : fs::path(home) / ".local" / "share";
  const MovePaths paths = move_paths(home, user_data, ORVANE_BUNDLE_ID);

  char tag[32] = {0};
  qx_preferred_language(tag, sizeof tag);
  const MoveTexts& texts = move_texts_for(tag);
  for (;;) {
    // Made anew for each try, so every attempt takes its folder suffix from the current time.
    MoveSeams seams;
    seams.now = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    seams.keep_newer = [&texts] {
      // Answer 0 stands for the first button, the newer chats; any other answer chooses the
      // container's copy.
      return qx_alert(texts.choice_title, texts.choice_message, texts.newer, texts.older) == 0;
    };
    if (move_attempt(paths, seams).is_ok()) return;
    if (qx_alert(texts.failure_title, texts.failure_message, texts.retry, texts.quit) != 0) {
      std::exit(0);  // before the window opens; the next start tries again
    }
  }
}

}  // namespace orvane
