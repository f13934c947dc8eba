/*
 * Covers the parts of dictation that need no sound: cleaning the locale, naming a status, decoding
 * the recogniser's bytes, building the page message and finding the model folder. Most tests run a
 * table of inputs and expected results through one function. The event test goes the whole way
 * from a status and bytes to the script handed to the page, which keep_script collects in
 * g_scripts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "native/core/bridge_status.h"
#include "native/dictation/dictation_model.h"
#include "src/dictation/dictation.h"
#include "src/host_base/web_messages.h"

namespace orvane {
namespace {

// Letters, digits and '-' are kept, while '_', '.', spaces, quotes and bytes outside ASCII go,
// except that the second row keeps its '_'. In the third row ten letters, the dash and nine more
// letters make the twenty.
TEST(DictationLocale, KeepsTheFirstTwentyAllowedCharacters) {
  const struct {
    std::string in, out;
  } rows[] = {
      {"en-US", "en-US"},
      {"de_DE.UTF-8", "de_DEUTF-8"},
      {"abcdefghij-klmnopqrstuvwxyz0123", "abcdefghij-klmnopqrs"},
      {"e n.U\xC3\xA9S", "enUS"},  // skipped characters do not count
      {"", ""},
      {"\"; rm -rf /", "rm-rf"},
  };
  for (const auto& row : rows) EXPECT_EQ(filter_dictation_locale(row.in), row.out) << row.in;
}

// A status without a kind of its own, such as 99, counts as "failed".
TEST(DictationKind, FollowsTheStatus) {
  const struct {
    std::int32_t status;
    std::string kind;
  } rows[] = {
      {0, "failed"},   {1, "failed"}, {2, "failed"}, {3, "denied"},         {4, "unavailable"},
      {10, "partial"}, {11, "final"}, {12, "ended"}, {13, "no-microphone"}, {99, "failed"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(dictation_kind_name(dictation_kind_for_status(row.status)), row.kind) << row.status;
}

// Each byte that cannot belong to a character gives one U+FFFD. ED may only be followed by 80 to
// 9F, so ED A0 80 gives three, and C0 never starts a character, so C0 AF gives two. The literal
// with \xFF is split because the b after it would be read as another hex digit.
TEST(DictationText, DecodesUtf8ReplacingInvalidSequences) {
  const struct {
    std::string in, out;
  } rows[] = {
      {"He said \"it's\"", "He said \"it's\""},
      {"line\xE2\x80\xA8sep", "line\xE2\x80\xA8sep"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut short
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
  };
  for (const auto& row : rows) EXPECT_EQ(decode_utf8_replacing(row.in), row.out);
}

// keep_script has no context to store into, so the scripts land in this global; the test empties
// it before each row to count one message per event.
std::vector<std::string> g_scripts;
void keep_script(std::string script) {
  g_scripts.push_back(std::move(script));
}

TEST(DictationEvent, BecomesOneDictationMessage) {
  set_page_script_delivery(keep_script);
  const std::string said = "two \"words\"";
  const struct {
    std::int32_t status;
    const std::uint8_t* bytes;
    std::intptr_t count;
    Json expected;
  } rows[] = {
      {11, reinterpret_cast<const std::uint8_t*>(said.data()),
       static_cast<std::intptr_t>(said.size()),
       Json{{"type", "dictation"}, {"kind", "final"}, {"text", said}}},
      {12, nullptr, 0, Json{{"type", "dictation"}, {"kind", "ended"}, {"text", ""}}},
      {10, reinterpret_cast<const std::uint8_t*>(said.data()), 0,
       Json{{"type", "dictation"}, {"kind", "partial"}, {"text", ""}}},
      {7, nullptr, 0, Json{{"type", "dictation"}, {"kind", "failed"}, {"text", ""}}},
  };
  for (const auto& row : rows) {
    g_scripts.clear();
    // The count decides the text: a valid pointer with count 0 gives an empty text, just as a null
    // pointer does.
    on_dictation_event(nullptr, row.status, row.bytes, row.count);
    ASSERT_EQ(g_scripts.size(), 1u);
    EXPECT_EQ(g_scripts[0], web_message_script(row.expected));
  }
  // Takes keep_script out again, so later tests in this program do not deliver to it.
  set_page_script_delivery(nullptr);
}

// A model folder shaped like the package's.
std::filesystem::path fake_model_dir() {
  // The files hold only a few letters and the inner en-us folder stays empty, so the lookup under
  // test can go by names alone.
  const auto root = std::filesystem::temp_directory_path() / "orvane-dictation-model";
  std::filesystem::create_directories(root / "en-us" / "en-us");
  std::ofstream(root / "en-us" / "en-us.lm.bin") << "lm";
  std::ofstream(root / "en-us" / "cmudict-en-us.dict") << "dict";
  return root;
}

// The language part must be exactly "en" in either case, alone or before '-' or '_'; "eng" shares
// the first letters and is refused. An English tag still finds nothing in an empty folder or with
// no folder given.
TEST(DictationModel, OnlyEnglishTagsFindTheModel) {
  const std::string dir = fake_model_dir().string();
  const std::string empty = (std::filesystem::temp_directory_path() / "orvane-no-model").string();
  std::filesystem::create_directories(empty);
  const struct {
    std::string locale, dir;
    bool found;
  } rows[] = {
      {"en-US", dir, true}, {"en-GB", dir, true},    {"EN", dir, true},
      {"en_AU", dir, true}, {"de-DE", dir, false},   {"", dir, false},
      {"eng", dir, false},  {"en-US", empty, false}, {"en-US", "", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(find_dictation_model(row.locale, row.dir).has_value(), row.found)
        << row.locale << " in " << row.dir;
}

// Uses the model folder set at build time instead of the made-up one, so it fails if the installed
// package is laid out differently.
TEST(DictationModel, TheInstalledPackageHasTheEnglishModel) {
  const auto model = find_dictation_model("en-US", ORVANE_POCKETSPHINX_MODELDIR);
  ASSERT_TRUE(model.has_value());
  EXPECT_TRUE(std::filesystem::exists(model->dictionary));
}

}  // namespace
}  // namespace orvane
