/*
 * Checks reminder identifiers and texts, and turns a trigger into the next instant at which it
 * fires. next_fire refuses a trigger out of range, then tries calendar days in the given zone, and
 * instant_of_local_minute turns each candidate minute into Unix seconds by the zone's offsets.
 * Nothing is kept between calls: zone and reference instant come in as arguments, so a changed
 * zone takes effect once the caller passes it.
 */
#include "native/notify/reminder_rules.h"

#include <chrono>

namespace orvane {
namespace {

// Compares ranges instead of calling isalnum, which depends on the locale and is undefined for
// negative char values such as UTF-8 bytes.
bool ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_control(gunichar c) {
  return c < 32 || (c >= 127 && c <= 159);
}

// Seconds east of UTC at a UTC instant. When the zone has no interval for it, the result is 0, so
// the time counts as UTC.
std::int64_t offset_at(GTimeZone* zone, std::int64_t instant) {
  const gint interval = g_time_zone_find_interval(zone, G_TIME_TYPE_UNIVERSAL, instant);
  return interval < 0 ? 0 : g_time_zone_get_offset(zone, interval);
}

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Counts the wall clock as if it were UTC; the caller subtracts an offset to get the real instant.
// The date is not checked here: 30 February would roll over into March.
std::int64_t local_seconds(const year_month_day& date, int hour, int minute) {
  return std::int64_t{sys_days(date).time_since_epoch().count()} * 86400 + hour * 3600 +
         minute * 60;
}

year_month_day local_date_of(GTimeZone* zone, std::int64_t instant) {
  const std::int64_t local = instant + offset_at(zone, instant);
  std::int64_t day = local / 86400;
  // Division rounds towards zero, so times before 1970 need the step down: local -1 gives day 0,
  // corrected to -1, which is 31 December 1969.
  if (local % 86400 < 0) --day;
  return year_month_day(sys_days(days(day)));
}

}  // namespace

bool is_valid_reminder_id(std::string_view identifier) {
  if (identifier.size() < 5 || identifier.size() > 120) return false;
  if (identifier.substr(0, 4) != "rem-") return false;
  for (char c : identifier.substr(4))
    if (!ascii_alnum(c) && c != '-') return false;
  return true;
}

bool is_valid_bare_reminder_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!ascii_alnum(c)) return false;
  return true;
}

bool trigger_in_range(const ReminderTrigger& t) {
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59) return false;
  switch (t.kind) {
    case TriggerKind::date:
      // Day 31 passes for every month here; next_fire finds dates such as 31 April through ok().
      return t.year >= 2024 && t.year <= 2100 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
             t.day <= 31;
    case TriggerKind::daily:
      return true;
    case TriggerKind::weekly:
      return t.weekday >= 1 && t.weekday <= 7;
    case TriggerKind::monthly:
      // Stops at 28 so that the day exists in every month, February included.
      return t.day >= 1 && t.day <= 28;
  }
  return false;
}

std::string printable_prefix(std::string_view text, std::size_t count) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out;
  std::size_t kept = 0;
  for (const gchar* p = valid; *p && kept < count; p = g_utf8_next_char(p)) {
    // Control characters are skipped without counting: with a count of 2, "a", tab, "b" gives
    // "ab".
    const gunichar c = g_utf8_get_char(p);
    if (is_control(c)) continue;
    out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    ++kept;
  }
  g_free(valid);
  return out;
}

bool is_printable_within(std::string_view text, std::size_t count) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  std::size_t seen = 0;
  for (const gchar* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    if (is_control(g_utf8_get_char(p)) || ++seen > count) return false;
  }
  return true;
}

std::string trigger_type_name(TriggerKind kind) {
  switch (kind) {
    case TriggerKind::date:
      return "date";
    case TriggerKind::daily:
      return "daily";
    case TriggerKind::weekly:
      return "weekly";
    case TriggerKind::monthly:
      return "monthly";
  }
  return "daily";
}

std::optional<TriggerKind> trigger_kind_named(std::string_view name) {
  if (name == "date") return TriggerKind::date;
  if (name == "daily") return TriggerKind::daily;
  if (name == "weekly") return TriggerKind::weekly;
  if (name == "monthly") return TriggerKind::monthly;
  return std::nullopt;
}

std::int64_t instant_of_local_minute(GTimeZone* zone, int year, int month, int day, int hour,
                                     int minute) {
  const year_month_day date{std::chrono::year(year), std::chrono::month(month),
                            std::chrono::day(day)};
  const std::int64_t local = local_seconds(date, hour, minute);
  // The offsets in force a day either side; at most one change lies between them.
  const std::int64_t before = offset_at(zone, local - 86400);
  const std::int64_t after = offset_at(zone, local + 86400);
  // An offset fits when it is in force at the instant it yields. Take 02:30 where clocks jump from
  // +1 h to +2 h at 02:00: the offsets give 01:30 and 00:30 UTC, and neither fits. The last return
  // gives 01:30 UTC, which reads 03:30 locally.
  const bool before_fits = offset_at(zone, local - before) == before;
  const bool after_fits = offset_at(zone, local - after) == after;
  // Both fit when clocks go back: 02:30 under +2 h is 00:30 UTC, under +1 h 01:30 UTC, and the
  // first is taken.
  if (before_fits && after_fits) return std::min(local - before, local - after);
  if (after_fits) return local - after;
  // In force before a gap, or the only fit: a gap minute keeps the earlier offset and so
  // lands past the jump.
  return local - before;
}

std::optional<std::int64_t> next_fire(const ReminderTrigger& t, std::int64_t after,
                                      GTimeZone* zone) {
  if (!trigger_in_range(t)) return std::nullopt;
  const int hour = static_cast<int>(t.hour);
  const int minute = static_cast<int>(t.minute);
  if (t.kind == TriggerKind::date) {
    const year_month_day date{std::chrono::year(static_cast<int>(t.year)),
                              std::chrono::month(static_cast<unsigned>(t.month)),
                              std::chrono::day(static_cast<unsigned>(t.day))};
    if (!date.ok()) return std::nullopt;
    const std::int64_t at =
        instant_of_local_minute(zone, static_cast<int>(t.year), static_cast<int>(t.month),
                                static_cast<int>(t.day), hour, minute);
    if (at > after) return at;
    return std::nullopt;
  }
  // From the day before (a zone change may put `after` a day either side) for two months.
  const sys_days start = sys_days(local_date_of(zone, after)) - days(1);
  for (int i = 0; i < 64; ++i) {
    const sys_days candidate = start + days(i);
    const year_month_day date(candidate);
    // c_encoding counts from Sunday = 0, the trigger from Sunday = 1.
    if (t.kind == TriggerKind::weekly &&
        std::chrono::weekday(candidate).c_encoding() != static_cast<unsigned>(t.weekday - 1))
      continue;
    if (t.kind == TriggerKind::monthly && static_cast<unsigned>(date.day()) != t.day) continue;
    const std::int64_t at = instant_of_local_minute(
        zone, static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
        static_cast<int>(static_cast<unsigned>(date.day())), hour, minute);
    // Strictly later, so a trigger whose minute equals `after` moves on to its next match and does
    // not fire twice.
    if (at > after) return at;
  }
  return std::nullopt;
}

}  // namespace orvane
