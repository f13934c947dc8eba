/*
 * Checks the scheduler's state and the file that keeps it. Requests enter through add_requests,
 * come out of due_requests once their minute has passed, and are settled by mark_shown, which the
 * caller must run for each one it shows. Delivered notices are kept in a list beside them until
 * their reminder is cleared. Times are passed in as arguments, so the tests can move the clock in
 * both directions. The file tests write that state with its pending texts sealed under a key, read
 * it back, and change it from two processes at once.
 */
#include "native/notify/scheduler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace orvane {
namespace {

// Owns one reference to the zone for the length of a test; like the handle itself, it isn't meant
// to be copied.
struct Zone {
  GTimeZone* zone = g_time_zone_new_identifier("Europe/Amsterdam");
  ~Zone() { g_time_zone_unref(zone); }
};

// Gives Unix seconds for a real date; GLib returns null for one that doesn't exist.
std::int64_t utc(int y, int mo, int d, int h, int mi) {
  GDateTime* t = g_date_time_new_utc(y, mo, d, h, mi, 0);
  const std::int64_t out = g_date_time_to_unix(t);
  g_date_time_unref(t);
  return out;
}

// Made once and then reused within the process, because a text sealed under one key can't be
// opened with another. A new key on each call would make the round trips lose their pending
// requests.
const ReminderTextKey& key() {
  static const ReminderTextKey made = *new_reminder_text_key();
  return made;
}

PendingRequest daily(std::string id, int hour) {
  return {std::move(id), "Call Anna", "", {.kind = TriggerKind::daily, .hour = hour}, 0};
}

// The result counts the requests accepted: the first call takes one of two, as 1 May is past.
// Adding a known identifier also counts as one, but it replaces the old entry, so the list stays
// at one and the hour becomes 10.
TEST(Scheduler, AddReplacesAndRefusesPastDates) {
  Zone z;
  SchedulerState s;
  const std::int64_t now = utc(2026, 6, 1, 12, 0);
  PendingRequest past{"rem-b-1-x",
                      "t",
                      "",
                      {.kind = TriggerKind::date, .year = 2026, .month = 5, .day = 1, .hour = 9},
                      0};
  EXPECT_EQ(add_requests(s, {daily("rem-a-1-x", 9), past}, now, z.zone), 1u);
  auto again = daily("rem-a-1-x", 10);
  EXPECT_EQ(add_requests(s, {again}, now, z.zone), 1u);
  ASSERT_EQ(s.pending.size(), 1u);
  EXPECT_EQ(s.pending[0].trigger.hour, 10);
}

TEST(Scheduler, KeepsTheSixtyFourSoonest) {
  Zone z;
  SchedulerState s;
  const std::int64_t now = utc(2026, 6, 1, 0, 0);
  std::vector<PendingRequest> many;
  // Each request gets its own minute on 2 June, from 00:00 for r0 to 01:09 for r69, so no two tie.
  // The 64 kept end with r63 at 01:03.
  for (int i = 0; i < 70; ++i)
    many.push_back({"rem-r" + std::to_string(i) + "-1-x",
                    "t",
                    "",
                    {.kind = TriggerKind::date,
                     .year = 2026,
                     .month = 6,
                     .day = 2,
                     .hour = i / 60,
                     .minute = i % 60},
                    0});
  add_requests(s, many, now, z.zone);
  ASSERT_EQ(s.pending.size(), 64u);
  // The latest six are gone, whatever order they came in.
  for (const auto& p : s.pending) EXPECT_NE(p.identifier, "rem-r64-1-x");
  for (const auto& p : s.pending) EXPECT_NE(p.identifier, "rem-r69-1-x");
}

// Missed while asleep or closed: shown once, late; a clock set back repeats nothing.
TEST(Scheduler, MissedOnceAndNoRepeatAfterSetBack) {
  Zone z;
  SchedulerState s;
  // At 09:00 and 10:00 local time, or 07:00 and 08:00 UTC, both reminders fall due on 1, 2 and 3
  // June before the clock is looked at again.
  add_requests(s, {daily("rem-a-1-x", 9), daily("rem-b-1-x", 10)}, utc(2026, 6, 1, 0, 0), z.zone);
  const std::int64_t two_days_later = utc(2026, 6, 3, 12, 0);
  const auto due = due_requests(s, two_days_later, z.zone);
  EXPECT_EQ(due.size(), 2u);  // one each, not one per missed day
  for (const auto& p : due) mark_shown(s, p.identifier, two_days_later);
  EXPECT_TRUE(due_requests(s, two_days_later, z.zone).empty());
  // The clock goes back a day: nothing already shown comes again.
  EXPECT_TRUE(due_requests(s, utc(2026, 6, 2, 12, 0), z.zone).empty());
  // The wake-up is counted from the time of showing on 3 June, not from the clock that was set
  // back: the next 09:00 in Amsterdam is on 4 June at 07:00 UTC.
  EXPECT_EQ(next_wake(s, z.zone), utc(2026, 6, 4, 7, 0));
}

// A repeating reminder the page plans as one date request a day (not started yet, or snoozed)
// and missed on several days: shown once, for its latest missed day; the days to come stay.
TEST(Scheduler, DatesOfOneReminderMissedOnSeveralDaysShowOnce) {
  Zone z;
  SchedulerState s;
  auto on_day = [](const char* id, std::int64_t day) {
    return PendingRequest{
        id,
        "t",
        "",
        {.kind = TriggerKind::date, .year = 2026, .month = 6, .day = day, .hour = 9},
        0};
  };
  // Requests belong together by the part after "rem-", here a or b, so the three missed days of a
  // give one notice and b still gets its own.
  add_requests(s,
               {on_day("rem-a-1-d2", 2), on_day("rem-a-1-d3", 3), on_day("rem-a-1-d4", 4),
                on_day("rem-a-1-d9", 9), on_day("rem-b-1-d3", 3)},
               utc(2026, 6, 1, 0, 0), z.zone);
  const std::int64_t back = utc(2026, 6, 5, 12, 0);
  std::vector<std::string> shown;
  for (const auto& p : due_requests(s, back, z.zone)) {
    shown.push_back(p.identifier);
    mark_shown(s, p.identifier, back);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"rem-a-1-d4", "rem-b-1-d3"}));
  EXPECT_TRUE(due_requests(s, back, z.zone).empty());
  // The days 2 and 3 have left the list without being shown, and only the one still to come
  // remains.
  ASSERT_EQ(s.pending.size(), 1u);
  EXPECT_EQ(s.pending[0].identifier, "rem-a-1-d9");
}

TEST(Scheduler, DateLeavesOnceShown) {
  Zone z;
  SchedulerState s;
  add_requests(s,
               {{"rem-d-1-x",
                 "t",
                 "",
                 {.kind = TriggerKind::date, .year = 2026, .month = 6, .day = 2, .hour = 9},
                 0}},
               utc(2026, 6, 1, 0, 0), z.zone);
  const std::int64_t later = utc(2026, 6, 5, 0, 0);
  ASSERT_EQ(due_requests(s, later, z.zone).size(), 1u);
  // A date has no further firing, so showing it removes the request, where a daily one stays and
  // moves on to its next day.
  mark_shown(s, "rem-d-1-x", later);
  EXPECT_TRUE(s.pending.empty());
}

// The caller passes the bare id "abc". It matches both requests of that reminder, whatever follows
// the id, but not "abcd", which merely begins with the same letters. What matches is returned and
// also removed from the state.
TEST(Scheduler, ClearDeliveredMatchesWholeIdsOnly) {
  SchedulerState s;
  add_delivered(s, {"rem-abc-1-x", 1, ":1.5", ":1.7"});
  add_delivered(s, {"rem-abc-2-y", 2, ":1.5", ":1.7"});
  add_delivered(s, {"rem-abcd-1-x", 3, ":1.5", ":1.7"});
  const auto taken = take_delivered_of(s, {"abc"});
  EXPECT_EQ(taken.size(), 2u);
  ASSERT_EQ(s.delivered.size(), 1u);
  EXPECT_EQ(s.delivered[0].server_id, 3u);
}

TEST(SchedulerFile, RoundTripsAndDropsWhatFailsTheChecks) {
  SchedulerState s;
  s.pending.push_back(daily("rem-a-1-x", 9));
  // A value other than zero, so that the comparison would notice if the field were lost on the
  // way.
  s.pending[0].after = 1780000000;
  s.delivered.push_back({"rem-a-0-x", 7, ":1.9", ":1.4"});
  s.titles = {"Erledigt", "1 Stunde", "Morgen"};
  EXPECT_EQ(parse_scheduler_file(scheduler_file_text(s, key()), key()), s);

  // Each refused entry breaks a single rule: an identifier without the prefix, hour 24, or a line
  // break in the title. A bad entry is dropped alone and its neighbours stay. The texts here
  // aren't sealed, and the good entry is read all the same.
  const std::string bad_entries = R"({"pending":[
    {"identifier":"rem-ok-1-x","title":"t","body":"","trigger":{"type":"daily","hour":9,"minute":0},"after":1},
    {"identifier":"nope","title":"t","body":"","trigger":{"type":"daily","hour":9,"minute":0},"after":1},
    {"identifier":"rem-h-1-x","title":"t","body":"","trigger":{"type":"daily","hour":24,"minute":0},"after":1},
    {"identifier":"rem-c-1-x","title":"a\nb","body":"","trigger":{"type":"daily","hour":9,"minute":0},"after":1}
  ],"delivered":[{"identifier":"rem-old-1-x","id":3,"server":":1.2"}],"titles":{}})";
  const SchedulerState read = parse_scheduler_file(bad_entries, key());
  ASSERT_EQ(read.pending.size(), 1u);
  EXPECT_EQ(read.pending[0].identifier, "rem-ok-1-x");
  // An earlier version's notice names no process.
  EXPECT_EQ(read.delivered, (std::vector<DeliveredNotice>{{"rem-old-1-x", 3, ":1.2", ""}}));
}

// A reminder's text is chat-derived: the file holds it sealed. Under another key (the stored one
// was lost) the pending requests go, to be written again from the reminder store; the rest of
// the file stays.
TEST(SchedulerFile, PendingTextsLieSealedAndALostKeyDropsOnlyThem) {
  SchedulerState s;
  s.pending.push_back(daily("rem-a-1-x", 9));
  s.pending[0].title = "Call Quillon Marbeck";
  s.pending[0].body = "about the lease";
  s.delivered.push_back({"rem-a-0-x", 7, ":1.9", ":1.4"});
  s.titles = {"Erledigt", "1 Stunde", "Morgen"};
  const std::string text = scheduler_file_text(s, key());
  EXPECT_EQ(text.find("Quillon"), std::string::npos) << text;
  EXPECT_EQ(text.find("lease"), std::string::npos) << text;
  EXPECT_EQ(parse_scheduler_file(text, key()), s);

  // Delivered notices and titles don't depend on the key, so they come through unchanged while the
  // pending list is empty.
  const ReminderTextKey other = *new_reminder_text_key();
  const SchedulerState without = parse_scheduler_file(text, other);
  EXPECT_TRUE(without.pending.empty());
  EXPECT_EQ(without.delivered, s.delivered);
  EXPECT_EQ(without.titles, s.titles);

  std::string damaged = text;
  const size_t at = damaged.find("qxn1.") + 20;
  // Swaps one character inside the sealed text for a different letter; choosing between A and B
  // makes sure that it really changes. The request is then dropped, not read with a garbled text.
  damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
  EXPECT_TRUE(parse_scheduler_file(damaged, key()).pending.empty());
}

// Reading reports no error for these: the caller gets the same empty state as from a file with
// nothing in it. Text after the closing brace or a repeated key rejects the whole file, not just
// one entry.
TEST(SchedulerFile, UnreadableFilesReadAsEmpty) {
  const SchedulerState empty;
  const std::string texts[] = {
      "",
      "{",
      "[]",
      "{\"pending\":[]}x",
      R"({"pending":[],"pending":[]})",    // a key twice
      "{\"titles\":{\"done\":\"\xff\"}}",  // not UTF-8
  };
  for (const std::string& text : texts) EXPECT_EQ(parse_scheduler_file(text, key()), empty) << text;
}

TEST(SchedulerFile, SymlinkReadsAsEmptyAndWritesAre0600UnderUmaskZero) {
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
  // characters.
  char base[] = "/tmp/notify-file-XXXXXX";
  ASSERT_TRUE(mkdtemp(base));
  const std::filesystem::path dir = base;
  SchedulerState s;
  s.pending.push_back(daily("rem-a-1-x", 9));

  // With no mask to take bits away, the 0600 found below must come from the saving code itself.
  // The mask belongs to the whole process, so it is put back right after the save.
  const mode_t old = umask(0);
  // The "app" directory doesn't exist yet, so saving has to create it as well.
  ASSERT_TRUE(save_scheduler_file(dir / "app" / "notifications.json", s, key()));
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat((dir / "app" / "notifications.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(load_scheduler_file(dir / "app" / "notifications.json", key()), s);

  // The link leads to a file that was just read successfully, so the empty result is due to the
  // link and not to the content. Saving through it must fail too.
  std::filesystem::create_symlink(dir / "app" / "notifications.json", dir / "link.json");
  EXPECT_EQ(load_scheduler_file(dir / "link.json", key()), SchedulerState{});
  EXPECT_FALSE(save_scheduler_file(dir / "link.json", s, key()));
  std::filesystem::remove_all(dir);
}

// The application and its background mode change the file at once: neither loses the other's
// changes.
TEST(SchedulerFile, TwoProcessesChangingItLoseNothing) {
  char base[] = "/tmp/notify-file-XXXXXX";
  ASSERT_TRUE(mkdtemp(base));
  const std::filesystem::path file = std::filesystem::path(base) / "app" / "notifications.json";
  constexpr std::uint32_t kEach = 60;
  // The two processes use separate ranges, 1 to 60 and 1000 to 1059, so a change that one
  // overwrites shows up as a missing entry in the total.
  const auto add = [&](std::uint32_t first) {
    for (std::uint32_t id = first; id < first + kEach; ++id)
      change_scheduler_file(file, key(), [id](SchedulerState& s) {
        // The identifier is the same each time, and notices with different server ids are still
        // kept side by side.
        add_delivered(s, {"rem-a-1-x", id, ":1.5", ":1.7"});
        return true;
      });
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    add(1000);
    // Leaves at once, so that the child doesn't run the test program's exit handlers or go on with
    // the remaining tests.
    _exit(0);
  }
  add(1);
  int status = 0;
  // The child must have finished before the file is counted; otherwise its last changes could
  // still be on their way and the total would fall short of 120.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(read_scheduler_file(file, key()).delivered.size(), 2 * kEach);
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace orvane
