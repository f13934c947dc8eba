/*
 * Checks how the reminder commands treat input from outside. A schedule list is first read, where
 * one malformed entry fails the whole call with an error text, and then filtered, where an entry
 * that breaks the rules is just left out. Replies holding a count or a string array are refused
 * when other text follows the value. Responses collect in a queue that is shared by the whole
 * process, holds 64 and is emptied by taking it.
 */
#include "src/reminders/reminder_commands.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Takes the title as Json, not as a string, so that a row can pass a wrong type such as the number
// 5.
Json item(const std::string& id, Json trigger, Json title = "t") {
  return {{"identifier", id}, {"title", title}, {"body", "b"}, {"trigger", trigger}};
}

Json daily() {
  return {{"type", "daily"}, {"hour", 9}, {"minute", 0}};
}

// Refused entries use up none of the 64 places: with 10 bad ones ahead of 70 good ones, rem-i10 to
// rem-i73 are kept.
TEST(ReminderCommands, ScheduleKeepsTheFirstSixtyFourThatPass) {
  struct Row {
    int refused_first;
    int total;
    std::string first_kept;
    std::string last_kept;
  } rows[] = {{0, 70, "rem-i0", "rem-i63"}, {10, 80, "rem-i10", "rem-i73"}};
  for (const Row& row : rows) {
    Json items = Json::array();
    for (int i = 0; i < row.total; ++i)
      items.push_back(item(i < row.refused_first ? "bad" : "rem-i" + std::to_string(i), daily()));
    std::string error;
    const auto kept = checked_schedule_items(items, error);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 64u);
    EXPECT_EQ((*kept)[0]["identifier"], row.first_kept);
    EXPECT_EQ((*kept)[63]["identifier"], row.last_kept);
  }
}

TEST(ReminderCommands, ScheduleReadingErrorsFailTheWholeCall) {
  struct Row {
    Json items;
    bool fails;
    // Compared only when a list came back. A month of -1 already fails the reading, while a year
    // of -5 is read and then dropped. 31 February stays in, as no calendar check is made at this
    // stage.
    std::size_t kept;
  } rows[] = {
      {Json::array({item("rem-a", daily(), 5)}), true, 0},  // title as a number
      {Json::array({item("rem-a", {{"type", "date"},
                                   {"year", 2026},
                                   {"month", -1},
                                   {"day", 1},
                                   {"hour", 9},
                                   {"minute", 0}})}),
       true, 0},
      {Json::array({item("rem-a", {{"type", "yearly"}, {"hour", 9}, {"minute", 0}})}), true, 0},
      {Json::array({item("rem-a", {{"type", "date"},
                                   {"year", -5},
                                   {"month", 1},
                                   {"day", 1},
                                   {"hour", 9},
                                   {"minute", 0}})}),
       false, 0},  // read, then refused by the range
      {Json::array({item("rem-a", {{"type", "monthly"}, {"day", 29}, {"hour", 9}, {"minute", 0}})}),
       false, 0},
      {Json::array({item("rem-a", {{"type", "date"},
                                   {"year", 2026},
                                   {"month", 2},
                                   {"day", 31},
                                   {"hour", 9},
                                   {"minute", 0}})}),
       false, 1},
      {Json::array({Json::array({"rem-a", "t", "b", daily()})}), false, 1},
      {Json::array({Json::array({"rem-a", "t", "b"})}), true, 0},
      {Json::object(), true, 0},
  };
  for (const Row& row : rows) {
    std::string error;
    const auto kept = checked_schedule_items(row.items, error);
    EXPECT_EQ(!kept, row.fails) << row.items.dump();
    if (kept) EXPECT_EQ(kept->size(), row.kept) << row.items.dump();
    if (!kept) {
      EXPECT_TRUE(error.starts_with("invalid args `items` for command `reminders_schedule`"))
          << error;
    }
  }
}

// Tabs go before the cut, so they don't count towards it: 130 characters remain, and the first 120
// are "ab" and 118 x.
TEST(ReminderCommands, TitlesLoseControlsAndKeepOneHundredTwenty) {
  std::string title = "a\tb\t" + std::string(128, 'x');
  std::string error;
  const auto kept = checked_schedule_items(Json::array({item("rem-a", daily(), title)}), error);
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)[0]["title"], "ab" + std::string(118, 'x'));
}

TEST(ReminderCommands, BridgeRepliesAreReadStrictly) {
  EXPECT_EQ(read_count("3"), 3u);
  EXPECT_EQ(read_count("+12"), 12u);
  // Zero is the answer for every unreadable count, also for one with too many digits for the type.
  for (const char* bad : {"", "+", "-1", "3 ", "99999999999999999999999"})
    EXPECT_EQ(read_count(bad), 0u);
  EXPECT_EQ(read_string_array(" \n[\"a\"]"), std::vector<std::string>{"a"});
  EXPECT_FALSE(read_string_array("[\"a\"] x"));
  EXPECT_FALSE(read_string_array("x[\"a\"]"));
  EXPECT_FALSE(read_string_array("[1]"));
}

TEST(ReminderCommands, ResponseQueueChecksAndDropsTheOldest) {
  // The queue outlives a single test, so anything left in it is taken out first.
  take_reminder_responses();
  on_reminder_response(nullptr, "open");
  on_reminder_response("rem-a", "snooze");
  on_reminder_response("other", "open");
  EXPECT_TRUE(take_reminder_responses().empty());
  // One more than the queue holds: rem-n0 gives way and rem-n1 becomes the oldest.
  for (int i = 0; i < 65; ++i) on_reminder_response(("rem-n" + std::to_string(i)).c_str(), "done");
  const auto taken = take_reminder_responses();
  ASSERT_EQ(taken.size(), 64u);
  EXPECT_EQ(taken.front().first, "rem-n1");
  EXPECT_EQ(taken.back().first, "rem-n64");
  EXPECT_TRUE(take_reminder_responses().empty());
}

}  // namespace
}  // namespace orvane
