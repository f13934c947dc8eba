// The updater against the stand-in service's feed over loopback TLS, with real minisign
// signatures made per run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "native/core/strict_base64.h"
#include "src/updater/update_check.h"
#include "tests/session/stand_in.h"
#include "tests/time_scale.h"

namespace orvane {
namespace {

using testing::StandInSuite;
namespace fs = std::filesystem;

class UpdaterFeed : public StandInSuite {
 protected:
  UpdateEnvironment environment(std::optional<fs::path> root = std::nullopt) {
    UpdateEnvironment env;
    env.feed_base = service_->base_url() + "/mac";
    env.running_version = "1.0.8";
    env.channel_setting = [this] { return channel_; };
    // The service hands out the key file as base64 text. If that does not decode, signing_key
    // keeps its default value.
    const auto key_file = base64_decode_strict(service_->update_key());
    if (key_file)
      env.signing_key = parse_minisign_key(std::string(key_file->begin(), key_file->end()));
    // Goes through the real fetch_update_file() with the service's CA file, so the loopback
    // certificate can be verified.
    env.fetch = [this](const std::string& url, const FetchLimits& limits) {
      fetches_ += 1;
      return fetch_update_file(url, limits, service_->ca_path());
    };
    // The feed's "stall" mode must end the check soon; a busy machine gets room.
    env.limits.stall_seconds = orvane::testing::scaled(std::chrono::seconds(2)).count() / 1000;
    // The root is captured by value, so the lambda stays valid after this function returns. With
    // nullopt there is nowhere to install to, and install() answers "translocated".
    env.install_root = [root] { return root; };
    return env;
  }
  void SetUp() override {
    StandInSuite::SetUp();
    offer();
  }
  // The feed offers 1.0.9, in `mode` when one is given.
  void offer(Json fields = Json::object()) const {
    // Each call starts from 1.0.9 again, and update() overwrites members of the same name: a null
    // version replaces 1.0.9, while a lone mode such as "stall" is added beside it.
    Json value = {{"version", "1.0.9"}};
    value.update(fields);
    service_->set("updates", value);
  }
  // Builds the path from the current channel_, so after a switch to beta it counts beta downloads
  // alone.
  size_t package_requests() const {
    return service_->requests_to("/mac/" + channel_ + "/orvane-linux-x86_64.tar.gz").size();
  }

  std::string channel_ = "stable";
  std::atomic<int> fetches_{0};
};

TEST_F(UpdaterFeed, AVerifiedUpdateWaitsAndLaterChecksDoNotDownloadItAgain) {
  Updater updater(environment());
  const UpdateStatus first = updater.check();
  EXPECT_EQ(first.state, "ready");
  EXPECT_EQ(first.version, std::optional<std::string>("1.0.9"));
  EXPECT_FALSE(first.can_install) << "no install root";
  EXPECT_EQ(update_status_json(updater.status()).dump(),
            R"({"state":"ready","version":"1.0.9","canInstall":false})");
  EXPECT_EQ(updater.check().state, "ready");
  EXPECT_EQ(package_requests(), 1u) << "the waiting update is not downloaded again";
  // environment() got no root here, so the install is refused. The refusal must not use up the
  // waiting update.
  EXPECT_EQ(updater.install().text(), "translocated");
  EXPECT_EQ(updater.status().state, "ready") << "the update stays";
}

TEST_F(UpdaterFeed, ConcurrentChecksFetchThePackageOnce) {
  Updater updater(environment());
  std::vector<std::thread> checks;
  std::atomic<int> ready{0};
  for (int i = 0; i < 4; ++i) {
    // The comparison binds tighter than +=, so each thread adds 1 or 0. A check that finds the
    // package already fetched must report "ready" just like the one that fetched it.
    checks.emplace_back([&] { ready += updater.check().state == "ready"; });
  }
  // Joining comes before the counts are read, and before the locals that the threads refer to go
  // away.
  for (auto& t : checks) t.join();
  EXPECT_EQ(ready, 4);
  EXPECT_EQ(package_requests(), 1u);
}

TEST_F(UpdaterFeed, TheBetaChannelHasItsOwnFeed) {
  channel_ = "beta";
  Updater updater(environment());
  EXPECT_EQ(updater.check().state, "ready");
  EXPECT_EQ(service_->requests_to("/mac/beta/latest.json").size(), 1u);
  EXPECT_EQ(service_->requests_to("/mac/stable/latest.json").size(), 0u);
}

TEST_F(UpdaterFeed, EveryBadFeedIsAnErrorAndKeepsNothing) {
  const struct {
    const char* mode;
    const char* state;
  } cases[] = {
      {"key", "error"},      {"comment", "error"}, {"bytes", "error"},  {"url", "error"},
      {"userinfo", "error"}, {"notjson", "error"}, {"badsig", "error"}, {"stall", "error"},
  };
  for (const auto& c : cases) {
    offer({{"mode", c.mode}});
    // A new Updater for each case starts with nothing waiting. With an update already waiting, a
    // bad feed would give "ready" instead, as ALaterCheckFollowsTheFeedWhileAnUpdateWaits shows.
    Updater updater(environment());
    const UpdateStatus status = updater.check();
    EXPECT_EQ(status.state, c.state) << c.mode;
    EXPECT_FALSE(status.version) << c.mode;
    // The error is in what check() returned; status() tells what is waiting, so it says "none"
    // here.
    EXPECT_EQ(updater.status().state, "none") << c.mode << ": nothing kept";
  }
}

TEST_F(UpdaterFeed, AnEndlessPackageStopsAtTheCap) {
  offer({{"mode", "size"}});
  UpdateEnvironment env = environment();
  // 8 << 20 is 8,388,608 bytes (8 MiB). The package has no end of its own in this mode, so the cap
  // has to stop the download.
  env.limits.max_bytes = size_t{8} << 20;
  Updater updater(std::move(env));
  EXPECT_EQ(updater.check().state, "error");
}

TEST_F(UpdaterFeed, NothingToOfferIsNone) {
  offer({{"version", nullptr}});
  EXPECT_EQ(Updater(environment()).check().state, "none") << "no linux-x86_64 entry";
  offer({{"version", "1.0.8"}});
  EXPECT_EQ(Updater(environment()).check().state, "none") << "the running version";
  // Counted before the next offer, because that one does download a package.
  EXPECT_EQ(package_requests(), 0u);
  // Versions are not compared by semantic-version precedence alone, which ignores build metadata:
  // 1.0.8+2 counts as an update to 1.0.8.
  offer({{"version", "1.0.8+2"}});
  EXPECT_EQ(Updater(environment()).check().state, "ready") << "build metadata differs";
}

TEST_F(UpdaterFeed, ALaterCheckFollowsTheFeedWhileAnUpdateWaits) {
  // The cases fall into two groups. A feed that was read and has nothing suitable clears the
  // waiting update; a feed or package that fails leaves 1.0.9 waiting, so a bad download cannot
  // push out a verified one.
  const struct {
    const char* why;
    Json feed;
    const char* state;
    std::optional<std::string> waiting;  // after the check
  } cases[] = {
      {"the offer is withdrawn", {{"version", nullptr}}, "none", std::nullopt},
      {"only the running version is offered", {{"version", "1.0.8"}}, "none", std::nullopt},
      {"a newer system is needed",
       {{"manifest", {{"minimumSystemVersion", "999"}}}},
       "none",
       std::nullopt},
      {"another version is offered", {{"version", "1.1.0"}}, "ready", "1.1.0"},
      {"the feed cannot be read", {{"mode", "notjson"}}, "ready", "1.0.9"},
      {"the new package does not verify",
       {{"version", "1.1.0"}, {"mode", "badsig"}},
       "ready",
       "1.0.9"},
  };
  for (const auto& c : cases) {
    // Resets the feed, since the case before left its own offer there and the first check must
    // find 1.0.9.
    offer();
    UpdateEnvironment env = environment();
    const fs::path system_file =
        fs::temp_directory_path() / ("system-version-" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // check reads it. Version 13.6 is below the 999 that one case demands.
    std::ofstream(system_file) << "<key>ProductVersion</key><string>13.6</string>";
    env.system_version_file = system_file;
    Updater updater(std::move(env));
    ASSERT_EQ(updater.check().version, std::optional<std::string>("1.0.9")) << c.why;
    offer(c.feed);
    const UpdateStatus later = updater.check();
    EXPECT_EQ(later.state, c.state) << c.why;
    EXPECT_EQ(later.version, c.waiting) << c.why;
    EXPECT_EQ(updater.status().version, c.waiting) << c.why;
    fs::remove(system_file);
  }
}

TEST_F(UpdaterFeed, AFailedInstallPutsTheUpdateBack) {
  const fs::path root = fs::temp_directory_path() / ("updater-root-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // A plain file cannot hold subfolders, whatever rights the user has, so the install fails even
  // when run as root.
  std::ofstream(root / "versions") << "a file where the versions folder belongs";
  Updater updater(environment(root));
  ASSERT_EQ(updater.check().state, "ready");
  const std::string error = updater.install().text();
  // rfind() with position 0 can match at the start alone, which makes this a "starts with" test;
  // the rest of the message is left open.
  EXPECT_EQ(error.rfind("install failed: ", 0), 0u) << error;
  EXPECT_EQ(updater.status().version, std::optional<std::string>("1.0.9"));
  fs::remove_all(root);
}

// Both installs ask the feed again first: an offer withdrawn since the download is not
// installed, while a feed that cannot be read leaves the verified update to go in. The quit
// never waits long for the feed, even one that trickles and never ends.
TEST_F(UpdaterFeed, InstallChecksTheOfferAgain) {
  // In each case 1.0.9 is downloaded and verified first, and the feed changes afterwards. The
  // outcome therefore depends on the second look at the feed, not on the package.
  const struct {
    const char* why;
    Json feed;
    bool at_quit;
    bool installs;
  } cases[] = {
      {"the offer was withdrawn", {{"version", nullptr}}, false, false},
      {"the feed cannot be read", {{"mode", "notjson"}}, false, true},
      {"at quit, the offer was withdrawn", {{"version", nullptr}}, true, false},
      {"at quit, the feed cannot be read", {{"mode", "notjson"}}, true, true},
      {"at quit, the feed trickles and never ends", {{"mode", "slowfeed"}}, true, true},
  };
  for (const auto& c : cases) {
    const fs::path root =
        fs::temp_directory_path() / ("updater-recheck-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    offer();
    Updater updater(environment(root));
    ASSERT_EQ(updater.check().state, "ready") << c.why;
    offer(c.feed);
    if (c.at_quit) {
      const auto started = std::chrono::steady_clock::now();
      updater.install_at_exit();
      // The limit is the time allowed for the check at quit plus two seconds, scaled for slow
      // machines, for the install itself.
      EXPECT_LT(std::chrono::steady_clock::now() - started,
                std::chrono::seconds(kExitCheckSeconds) +
                    orvane::testing::scaled(std::chrono::seconds(2)))
          << c.why;
    } else {
      const Status installed = updater.install();
      EXPECT_EQ(installed.is_ok(), c.installs) << c.why << ": " << installed.text();
    }
    // The version's folder is the evidence for both paths, as the branch for the quit has no
    // result to look at.
    EXPECT_EQ(fs::exists(root / "versions" / "1.0.9"), c.installs) << c.why;
    if (!c.installs) {
      // A withdrawn offer is also dropped from waiting, so a later install cannot pick it up.
      EXPECT_EQ(updater.status().state, "none") << c.why;
    }
    fs::remove_all(root);
  }
}

// Follows the slot through an install that fails: take() empties it, and put_back() returns the
// update if nothing else has arrived meanwhile.
TEST(PendingUpdate, APutBackNeverReplacesANewerUpdate) {
  PendingUpdate pending;
  pending.store({"1.0.9", {1}});
  auto taken = pending.take();
  ASSERT_TRUE(taken);
  EXPECT_FALSE(pending.version());
  pending.store({"1.1.0", {2}});  // a check finished while the install ran
  // The slot already holds 1.1.0, so the returned 1.0.9 is discarded.
  pending.put_back(std::move(*taken));
  EXPECT_EQ(pending.version(), std::optional<std::string>("1.1.0"));
  // Empties the slot again, so the same put_back() now succeeds and shows that the refusal came
  // from the occupied slot.
  pending.take();
  pending.put_back({"1.0.9", {1}});
  EXPECT_EQ(pending.version(), std::optional<std::string>("1.0.9"));
}

}  // namespace
}  // namespace orvane
