/*
 * Checks the two stages of a settings change apart from the settings file: JSON is parsed into a
 * patch of optional fields, then the patch is applied to a Settings value. Parsing judges types
 * and number ranges; limits and known channel names are left to applying, so 5000 minutes or
 * "Stable" pass the first stage and are capped or ignored in the second.
 */
#include <gtest/gtest.h>

#include "src/settings/settings.h"

namespace orvane {
namespace {

TEST(SettingsPatch, ParsingAcceptsTheThreeFieldsAndRejectsWrongTypes) {
  struct Case {
    const char* json;
    bool ok;
    std::optional<uint32_t> minutes;
    std::optional<std::string> channel;
    std::optional<bool> install;
  };
  // A null counts as an absent field, and unknown keys, "lock" among them, are ignored. One field
  // of the wrong type or range fails the patch as a whole.
  const std::vector<Case> cases = {
      {R"({})", true, {}, {}, {}},
      {R"({"lockAfterMinutes":null,"channel":null,"installOnQuit":null})", true, {}, {}, {}},
      {R"({"lockAfterMinutes":5000,"channel":"Stable","installOnQuit":false})", true, 5000u,
       "Stable", false},
      {R"({"lock":true,"other":1})", true, {}, {}, {}},
      {R"({"lockAfterMinutes":4294967295})", true, 4294967295u, {}, {}},
      {R"({"lockAfterMinutes":-1})", false, {}, {}, {}},
      {R"({"lockAfterMinutes":1.5})", false, {}, {}, {}},
      {R"({"lockAfterMinutes":4294967296})", false, {}, {}, {}},
      {R"({"lockAfterMinutes":"5"})", false, {}, {}, {}},
      {R"({"channel":5})", false, {}, {}, {}},
      {R"({"installOnQuit":"true"})", false, {}, {}, {}},
      {R"([])", false, {}, {}, {}},
      {R"(null)", false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    std::string message;
    auto patch = parse_settings_patch(Json::parse(c.json), message);
    // Fatal on a mismatch, because the lines below dereference the patch.
    ASSERT_EQ(patch.has_value(), c.ok) << c.json;
    if (!c.ok) {
      EXPECT_FALSE(message.empty()) << c.json;
      continue;
    }
    EXPECT_EQ(patch->lock_after_minutes, c.minutes) << c.json;
    EXPECT_EQ(patch->channel, c.channel) << c.json;
    EXPECT_EQ(patch->install_on_quit, c.install) << c.json;
  }
}

TEST(SettingsPatch, ApplyingClampsMinutesAndIgnoresUnknownChannels) {
  // A patch has no lock field, so the lock stays true in each expected value.
  const Settings start{true, 15, "beta", true};
  struct Case {
    const char* name;
    SettingsPatch patch;
    Settings expected;
  };
  // The patch values stand in the order minutes, channel, install on quit, with {} for a field not
  // given. Minutes of 0 stay 0, as the cap works only from above.
  const std::vector<Case> cases = {
      {"empty", {}, start},
      {"above the cap", {5000u, {}, {}}, {true, 1440, "beta", true}},
      {"at the cap", {1440u, {}, {}}, {true, 1440, "beta", true}},
      {"never", {0u, {}, {}}, {true, 0, "beta", true}},
      {"stable", {{}, "stable", {}}, {true, 15, "stable", true}},
      {"capital S", {{}, "Stable", {}}, start},
      {"nightly", {{}, "nightly", {}}, start},
      {"install on quit", {{}, {}, false}, {true, 15, "beta", false}},
  };
  for (const auto& c : cases) {
    Settings s = start;
    apply_settings_patch(s, c.patch);
    EXPECT_EQ(s, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvane
