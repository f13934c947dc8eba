/*
 * Checks the rules that a reminder must meet and the arithmetic that finds when it fires.
 * Identifiers, trigger fields and texts are tested by themselves, without a clock. The firing
 * tests give next_fire a trigger, the current instant and a time zone, and compare the result with
 * an instant written in UTC, so they depend neither on the machine's clock nor on its own zone.
 */
#include "native/notify/reminder_rules.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Owns one reference to the zone and gives it back when the test ends. Keep it a local that isn't
// copied, since a copy would give back the same reference again.
struct Zone {
  GTimeZone* zone;
  explicit Zone(const char* name) : zone(g_time_zone_new_identifier(name)) {}
  ~Zone() { g_time_zone_unref(zone); }
};

// Returns Unix seconds. The fields must form a real date and time, because GLib returns null for
// others.
std::int64_t utc(int y, int mo, int d, int h, int mi) {
  GDateTime* t = g_date_time_new_utc(y, mo, d, h, mi, 0);
  const std::int64_t out = g_date_time_to_unix(t);
  g_date_time_unref(t);
  return out;
}

// The limit is 120 bytes with the prefix: 4 for "rem-" and 116 more. The bare form has no prefix,
// takes no hyphen and is refused at 65 characters.
TEST(ReminderRules, Identifiers) {
  struct Row {
    std::string id;
    bool valid;
  } rows[] = {
      {"rem-", false},
      {"rem-a", true},
      {"rem-" + std::string(116, 'a'), true},
      {"rem-" + std::string(117, 'a'), false},  // 121 bytes
      {"rem-a_b", false},
      {"rem-\xc3\xa9", false},
      {"REM-abc", false},
      {"rem-abc-1x-9", true},
  };
  for (const Row& row : rows) EXPECT_EQ(is_valid_reminder_id(row.id), row.valid) << row.id;
  EXPECT_TRUE(is_valid_bare_reminder_id("abc123"));
  EXPECT_FALSE(is_valid_bare_reminder_id("abc-123"));
  EXPECT_FALSE(is_valid_bare_reminder_id(""));
  EXPECT_FALSE(is_valid_bare_reminder_id(std::string(65, 'a')));
}

// Each field is checked by itself, so 31 February 2026 passes here and is left for next_fire to
// turn down. Monthly days end at 28, a day that every month has.
TEST(ReminderRules, TriggerRanges) {
  using K = TriggerKind;
  struct Row {
    ReminderTrigger t;
    bool valid;
  } rows[] = {
      {{.kind = K::monthly, .day = 28, .hour = 9}, true},
      {{.kind = K::monthly, .day = 29, .hour = 9}, false},
      {{.kind = K::monthly, .day = 31, .hour = 9}, false},
      {{.kind = K::date, .year = 2026, .month = 2, .day = 31, .hour = 9}, true},
      {{.kind = K::date, .year = 2023, .month = 1, .day = 1}, false},
      {{.kind = K::date, .year = 2101, .month = 1, .day = 1}, false},
      {{.kind = K::date, .year = -5, .month = 1, .day = 1}, false},
      {{.kind = K::daily, .hour = 24}, false},
      {{.kind = K::daily, .minute = 60}, false},
      {{.kind = K::weekly, .weekday = 0}, false},
      {{.kind = K::weekly, .weekday = 7, .hour = 23, .minute = 59}, true},
  };
  for (const Row& row : rows) EXPECT_EQ(trigger_in_range(row.t), row.valid);
}

TEST(ReminderRules, PrintablePrefixDropsControlsAndCountsScalars) {
  std::string title = "a\tb\t" + std::string(126, 'x');
  const std::string cut = printable_prefix(title, 120);
  EXPECT_EQ(cut, "ab" + std::string(118, 'x'));
  // Four-byte characters count once each; a cut never splits one.
  EXPECT_EQ(printable_prefix("\xf0\x9f\x98\x80\xf0\x9f\x98\x80z", 2),
            "\xf0\x9f\x98\x80\xf0\x9f\x98\x80");
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x85
  // escape.
  EXPECT_EQ(printable_prefix("a\xc2\x85"
                             "b",
                             5),
            "ab");  // U+0085 is a control
  // This check refuses a text with a control or broken UTF-8, where printable_prefix drops the
  // control and goes on.
  EXPECT_FALSE(is_printable_within("a\nb", 10));
  EXPECT_FALSE(is_printable_within("\xff", 10));
}

// The web client's Date: a gap minute moves past the jump, a doubled minute takes the earlier.
TEST(ReminderRules, DaylightSavingInAmsterdam) {
  Zone ams("Europe/Amsterdam");
  const ReminderTrigger daily{.kind = TriggerKind::daily, .hour = 2, .minute = 30};
  // On 29 March clocks jump from 02:00 to 03:00, so 02:30 doesn't exist; the reminder fires at
  // 03:30 summer time, which is 01:30 UTC.
  EXPECT_EQ(next_fire(daily, utc(2026, 3, 28, 12, 0), ams.zone), utc(2026, 3, 29, 1, 30));
  // On 25 October 02:30 comes twice, at 00:30 and 01:30 UTC, and the first is taken.
  EXPECT_EQ(next_fire(daily, utc(2026, 10, 24, 12, 0), ams.zone), utc(2026, 10, 25, 0, 30));
  // After the earlier of the doubled minutes the next is the following day, not the later copy.
  EXPECT_EQ(next_fire(daily, utc(2026, 10, 25, 0, 30), ams.zone), utc(2026, 10, 26, 1, 30));
  // January is +01:00.
  EXPECT_EQ(instant_of_local_minute(ams.zone, 2026, 1, 15, 9, 0), utc(2026, 1, 15, 8, 0));
}

TEST(ReminderRules, WeekdayOneIsSunday) {
  Zone ams("Europe/Amsterdam");
  const ReminderTrigger sunday{.kind = TriggerKind::weekly, .weekday = 1, .hour = 10};
  // Wednesday 14 January 2026; the next Sunday is the 18th.
  EXPECT_EQ(next_fire(sunday, utc(2026, 1, 14, 12, 0), ams.zone), utc(2026, 1, 18, 9, 0));
  // Weekday 7 is Saturday, so it falls on the 17th, a day before the Sunday above.
  const ReminderTrigger saturday{.kind = TriggerKind::weekly, .weekday = 7, .hour = 10};
  EXPECT_EQ(next_fire(saturday, utc(2026, 1, 14, 12, 0), ams.zone), utc(2026, 1, 17, 9, 0));
}

TEST(ReminderRules, NewYorkSummer) {
  Zone ny("America/New_York");
  const ReminderTrigger date{
      .kind = TriggerKind::date, .year = 2026, .month = 6, .day = 10, .hour = 9};
  // New York is four hours behind UTC in June, so 09:00 there is 13:00 UTC.
  EXPECT_EQ(next_fire(date, utc(2026, 6, 1, 0, 0), ny.zone), utc(2026, 6, 10, 13, 0));
}

TEST(ReminderRules, DatesWithoutAFutureMinute) {
  Zone ams("Europe/Amsterdam");
  // This is 14:00 in Amsterdam. A minute equal to now no longer counts, so 14:00 has no firing and
  // 14:01 has one. 31 June never comes, though its fields are in range.
  const std::int64_t now = utc(2026, 6, 1, 12, 0);
  struct Row {
    ReminderTrigger t;
    bool fires;
  } rows[] = {
      {{.kind = TriggerKind::date, .year = 2026, .month = 5, .day = 1, .hour = 9}, false},
      {{.kind = TriggerKind::date, .year = 2026, .month = 6, .day = 31, .hour = 9}, false},
      {{.kind = TriggerKind::date, .year = 2026, .month = 6, .day = 1, .hour = 14, .minute = 0},
       false},  // 12:00 local already passed (14:00 is 12:00Z)
      {{.kind = TriggerKind::date, .year = 2026, .month = 6, .day = 1, .hour = 14, .minute = 1},
       true},
      {{.kind = TriggerKind::monthly, .day = 28, .hour = 9}, true},
  };
  for (const Row& row : rows) EXPECT_EQ(next_fire(row.t, now, ams.zone).has_value(), row.fires);
}

}  // namespace
}  // namespace orvane
