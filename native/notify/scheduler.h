#pragma once
// The scheduler's own record of reminder requests, kept in "notifications.json" because the
// notification server has no calendar triggers: what is pending, what is on screen, and the
// action titles. Plain data and free functions; the bridge owns the one copy. Any thread.
#include <glib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/notify/reminder_rules.h"
#include "native/notify/reminder_text_seal.h"

namespace orvane {

struct PendingRequest {
  std::string identifier;
  std::string title;
  std::string body;
  ReminderTrigger trigger;
  std::int64_t after = 0;  // fires at the first matching minute after this (added, last shown)
  bool operator==(const PendingRequest&) const = default;
};

struct DeliveredNotice {
  std::string identifier;
  std::uint32_t server_id = 0;
  std::string server;  // unique bus name of the server that showed it
  std::string by;      // unique bus name of our process that asked for it; empty when unknown
  bool operator==(const DeliveredNotice&) const = default;
};

struct ActionTitles {
  std::string done = "Done";
  std::string hour = "Snooze 1 hour";
  std::string tomorrow = "Tomorrow";
  bool operator==(const ActionTitles&) const = default;
};

struct SchedulerState {
  std::vector<PendingRequest> pending;
  std::vector<DeliveredNotice> delivered;
  ActionTitles titles;
  bool operator==(const SchedulerState&) const = default;
};

inline constexpr std::size_t kMaxPendingRequests = 64;
inline constexpr std::size_t kMaxDeliveredNotices = 256;
inline constexpr std::size_t kMaxSchedulerFileBytes = 512 * 1024;

// Adds the requests (each replaces a pending one of the same identifier), with `after` = now;
// one whose trigger has no future minute is refused. Then only the 64 soonest stay. Answers
// how many were accepted.
std::size_t add_requests(SchedulerState& state, std::vector<PendingRequest> requests,
                         std::int64_t now, GTimeZone* zone);

// Removes the pending requests with these identifiers.
void cancel_requests(SchedulerState& state, const std::vector<std::string>& identifiers);

// The requests due at `now`, in file order. A request missed several times is due once.
std::vector<PendingRequest> due_requests(const SchedulerState& state, std::int64_t now,
                                         GTimeZone* zone);

// After a request was shown: a date trigger leaves, a repeating one waits for its next
// minute after `now` (so a clock set back repeats nothing).
void mark_shown(SchedulerState& state, std::string_view identifier, std::int64_t now);

// The soonest instant a pending request fires; none when nothing is pending.
std::optional<std::int64_t> next_wake(const SchedulerState& state, GTimeZone* zone);

// Records a notification on screen (the newest 256 stay).
void add_delivered(SchedulerState& state, DeliveredNotice notice);
// Takes out the delivered notices of these bare reminder ids ("rem-" + id + "-" prefix).
std::vector<DeliveredNotice> take_delivered_of(SchedulerState& state,
                                               const std::vector<std::string>& reminder_ids);

// The file's text (strict JSON) and its reading: a file that is not strict JSON of the right
// shape, or not UTF-8, reads as empty; an entry failing the commands' checks is dropped. A
// pending request's title and body are written sealed under `key` ("texts"); a sealed entry
// that does not open under it (the key was lost) is dropped, and the application's next start
// writes it again from the reminder store. Plain texts of earlier files are still read.
std::string scheduler_file_text(const SchedulerState& state, const ReminderTextKey& key);
SchedulerState parse_scheduler_file(std::string_view text, const ReminderTextKey& key);

// Reading never fails (a missing, linked or unreadable file gives an empty state); writing is
// atomic and 0600.
SchedulerState load_scheduler_file(const std::filesystem::path& path, const ReminderTextKey& key);
bool save_scheduler_file(const std::filesystem::path& path, const SchedulerState& state,
                         const ReminderTextKey& key);

// The application and its background mode both keep the file: each reads and changes it under
// an exclusive lock of its folder, so neither loses what the other wrote. `change` answers
// whether it changed the state; only then is the file written. Changing makes a missing folder.
// Both answer the state as the file now holds it. Blocking; any thread.
SchedulerState read_scheduler_file(const std::filesystem::path& path, const ReminderTextKey& key);
SchedulerState change_scheduler_file(const std::filesystem::path& path, const ReminderTextKey& key,
                                     const std::function<bool(SchedulerState&)>& change);

}  // namespace orvane
