/*
 * Replays lists of crash times through take_crash_reload and checks which crashes are granted a
 * reload. Each list runs against its own CrashReloads, which carries the earlier grants from one
 * call to the next, so the times have to be fed in order.
 */
#include "src/core/crash_reload_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

using std::chrono::seconds;

TEST(CrashReloadLimit, AllowsAFewReloadsInTheSpanThenNoneUntilTheOldestLeavesIt) {
  struct Case {
    std::string what;
    std::vector<seconds> crashes;  // monotonic times of successive crashes
    // One answer per entry of `crashes`: in the third case 165 is granted because the reload at
    // 100 is then 65 s old, leaving those at 110 and 120.
    std::vector<bool> reloaded;
  };
  const std::vector<Case> cases{
      {"one crash", {seconds(100)}, {true}},
      {"a page that crashes at once every time",
       {seconds(100), seconds(101), seconds(102), seconds(103), seconds(104)},
       {true, true, true, false, false}},
      {"a refused crash does not count",
       {seconds(100), seconds(110), seconds(120), seconds(130), seconds(165)},
       {true, true, true, false, true}},
      {"the span ends exactly 60 s after a reload",
       {seconds(100), seconds(100), seconds(100), seconds(159), seconds(160)},
       {true, true, true, false, true}},
      {"crashes far apart",
       {seconds(0), seconds(60), seconds(120), seconds(180), seconds(240)},
       {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    CrashReloads reloads;
    std::vector<bool> reloaded;
    for (const auto at : c.crashes) reloaded.push_back(take_crash_reload(reloads, at));
    EXPECT_EQ(reloaded, c.reloaded) << c.what;
  }
}

}  // namespace
}  // namespace orvane
