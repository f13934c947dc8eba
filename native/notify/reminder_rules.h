#pragma once
// What a reminder request is and when it fires. Reminder times are local wall-clock minutes:
// a trigger matches a minute in the zone in force when it fires, not an instant. Any thread.
#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

enum class TriggerKind { date, daily, weekly, monthly };

struct ReminderTrigger {
  TriggerKind kind = TriggerKind::daily;
  std::int64_t year = 0;     // date
  std::int64_t month = 0;    // date
  std::int64_t day = 0;      // date, monthly
  std::int64_t weekday = 0;  // weekly: 1 = Sunday ... 7 = Saturday
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  bool operator==(const ReminderTrigger&) const = default;
};

inline constexpr std::size_t kReminderTextChars = 120;
inline constexpr std::size_t kActionTitleChars = 40;

// 5 to 120 bytes, "rem-", then only ASCII letters, digits and "-".
bool is_valid_reminder_id(std::string_view identifier);
// 1 to 64 bytes of ASCII letters and digits.
bool is_valid_bare_reminder_id(std::string_view id);
// Every field within its type's range.
bool trigger_in_range(const ReminderTrigger& trigger);
// The text's first `count` characters (Unicode scalar values) once control characters (below
// 32, 127 to 159) are removed. Invalid UTF-8 is replaced first.
std::string printable_prefix(std::string_view text, std::size_t count);
// True when the text is valid UTF-8 without control characters and at most `count` long.
bool is_printable_within(std::string_view text, std::size_t count);

std::string trigger_type_name(TriggerKind kind);
std::optional<TriggerKind> trigger_kind_named(std::string_view name);

// The instant (Unix seconds) of the local minute in `zone`, resolved as the web client's Date
// does: a minute in a gap moves forward by the jump, a doubled minute takes the earlier one.
std::int64_t instant_of_local_minute(GTimeZone* zone, int year, int month, int day, int hour,
                                     int minute);
// The first minute matching the trigger strictly after `after`; none when no such minute
// exists (a date in the past, or a date that is not in the calendar).
std::optional<std::int64_t> next_fire(const ReminderTrigger& trigger, std::int64_t after,
                                      GTimeZone* zone);

}  // namespace orvane
