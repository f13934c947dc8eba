#pragma once
// The one check every caller shares (the background task, the menu item, the page's
// update_check), the pending update it leaves behind, and its install. Everything outside —
// network, clock-free settings, the signing key, the install root — comes in through
// UpdateEnvironment, so tests drive it against the stand-in service and a temporary root.
//
// Threads: checks and installs run on workers. Lock order: the check mutex, then the pending
// update's mutex (held only for a read, a take or a store).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "native/update/minisign.h"
#include "native/update/package_install.h"
#include "native/update/update_fetch.h"
#include "src/host_base/command_result.h"
#include "src/updater/release_manifest.h"

namespace orvane {

struct UpdateStatus {
  std::string state = "none";  // "none", "ready" or "error"
  std::optional<std::string> version;
  bool can_install = false;
};
// {state, version, canInstall}, in that order.
Json update_status_json(const UpdateStatus& status);

struct PendingEntry {
  std::string version;
  std::vector<uint8_t> package;  // downloaded and verified
};

// The update waiting to be installed, in memory only.
class PendingUpdate {
 public:
  void store(PendingEntry entry);  // replaces what is there
  std::optional<PendingEntry> take();
  // A failed install puts its entry back, unless a check stored a newer one meanwhile.
  void put_back(PendingEntry entry);
  // The feed no longer offers `version`: drops it, unless a newer one was stored meanwhile.
  void withdraw(const std::string& version);
  std::optional<std::string> version() const;

 private:
  mutable std::mutex mutex_;
  std::optional<PendingEntry> entry_;
};

struct UpdateEnvironment {
  std::string feed_base;                         // the download host followed by "/mac"
  std::string running_version;                   // this build's version
  std::function<std::string()> channel_setting;  // the settings' `channel`, read per check
  std::optional<MinisignKey> signing_key;        // none: every check is "error"
  std::function<Result<std::vector<uint8_t>>(const std::string& url, const FetchLimits&)> fetch;
  FetchLimits limits;
  std::function<std::optional<std::filesystem::path>()> install_root;  // none: cannot install
  std::optional<std::filesystem::path> system_version_file;            // none: check skipped
};

// The install at quit asks the feed again, waiting this long at most so the quit never hangs.
inline constexpr long kExitCheckSeconds = 3;

// "beta" when the setting is exactly "beta", else "stable".
std::string update_channel(const std::string& setting);

class Updater {
 public:
  explicit Updater(UpdateEnvironment environment) : env_(std::move(environment)) {}

  // Asks the feed even while an update waits, so an offer the feed withdrew is dropped
  // ("none"); the same offer is not downloaded again. A check that cannot read the feed
  // leaves a waiting update in place and answers "ready" with it.
  UpdateStatus check();
  UpdateStatus status() const;  // from memory only, never "error"
  // Checks the feed again, then takes the pending update out and installs it: ok, or
  // translocated, no_update (also when the feed withdrew the offer) or "install failed: …";
  // a failure puts the update back.
  Status install();
  // The install at quit: only when one waits, it can be installed and the feed, asked again
  // within kExitCheckSeconds, has not withdrawn it; the outcome is ignored.
  void install_at_exit();
  bool can_install() const { return env_.install_root && env_.install_root().has_value(); }

 private:
  enum class FeedAnswer { unreadable, nothing, offered };
  struct FeedOffer {
    FeedAnswer answer = FeedAnswer::unreadable;
    ReleaseEntry entry;  // for `offered`
  };
  // What the feed of `channel` offers this copy now: nothing also covers the running version
  // and a system too old for the offer.
  FeedOffer ask_feed(const std::string& channel, FetchLimits limits) const;
  std::string current_channel() const;
  UpdateStatus ready(const std::string& version) const;

  UpdateEnvironment env_;
  PendingUpdate pending_;
  std::mutex check_mutex_;  // held for a whole check, download included
};

}  // namespace orvane
