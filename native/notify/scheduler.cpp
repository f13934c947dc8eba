/*
 * Keeps pending requests and shown notices, works out what is due and when to wake next, and
 * stores the state as JSON. add_requests stamps each request with `after`, due_requests and
 * next_wake compute fire times from that stamp, and mark_shown moves it forward or removes the
 * request. change_scheduler_file holds one folder lock over load, change and save, so that
 * processes using it do not overwrite each other's changes. Reminder texts are sealed on writing
 * and opened on reading, and what is read is checked entry by entry.
 */
#include "native/notify/scheduler.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "native/core/atomic_file.h"

namespace orvane {
namespace {

using nlohmann::json;

bool listed(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The file is ours; anything it holds twice or past its end is not.
std::optional<json> parse_strict(std::string_view text) {
  // With an explicit length this refuses NUL bytes as well as invalid UTF-8.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  // One set of names for each object now open, so the same name in two sibling entries is no
  // duplicate, while twice in one entry is.
  std::vector<std::set<std::string>> keys;
  bool duplicate = false;
  auto watch = [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth > 8) duplicate = true;  // deeper than any entry
    if (event == json::parse_event_t::object_start) keys.emplace_back();
    if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
    if (event == json::parse_event_t::key && !keys.empty() &&
        !keys.back().insert(parsed.get<std::string>()).second)
      duplicate = true;
    // Keeps each value even after a problem was seen; the flag makes the whole text fail once
    // parsing ends.
    return true;
  };
  // The last argument turns exceptions off: a syntax error, or text after the end of the value,
  // gives a discarded value.
  json value = json::parse(text.begin(), text.end(), watch, false);
  if (value.is_discarded() || duplicate) return std::nullopt;
  return value;
}

// Takes 7 but neither 7.0 nor "7"; a missing field and one of the wrong type both give none.
std::optional<std::int64_t> int_field(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

std::optional<std::string> text_field(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Writes just the fields the kind uses. read_trigger demands the same ones, so a new field or kind
// has to be added to both.
json trigger_json(const ReminderTrigger& t) {
  json out = {{"type", trigger_type_name(t.kind)}, {"hour", t.hour}, {"minute", t.minute}};
  if (t.kind == TriggerKind::date) {
    out["year"] = t.year;
    out["month"] = t.month;
    out["day"] = t.day;
  }
  if (t.kind == TriggerKind::monthly) out["day"] = t.day;
  if (t.kind == TriggerKind::weekly) out["weekday"] = t.weekday;
  return out;
}

// Fields the kind does not use stay 0 even if the file has them. The range check comes last, when
// the fields of the kind are set.
std::optional<ReminderTrigger> read_trigger(const json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto type = text_field(value, "type");
  const auto kind = type ? trigger_kind_named(*type) : std::nullopt;
  const auto hour = int_field(value, "hour");
  const auto minute = int_field(value, "minute");
  if (!kind || !hour || !minute) return std::nullopt;
  ReminderTrigger t{.kind = *kind, .hour = *hour, .minute = *minute};
  if (*kind == TriggerKind::date) {
    const auto year = int_field(value, "year"), month = int_field(value, "month"),
               day = int_field(value, "day");
    if (!year || !month || !day) return std::nullopt;
    t.year = *year, t.month = *month, t.day = *day;
  }
  if (*kind == TriggerKind::monthly) {
    const auto day = int_field(value, "day");
    if (!day) return std::nullopt;
    t.day = *day;
  }
  if (*kind == TriggerKind::weekly) {
    const auto weekday = int_field(value, "weekday");
    if (!weekday) return std::nullopt;
    t.weekday = *weekday;
  }
  if (!trigger_in_range(t)) return std::nullopt;
  return t;
}

// A single bad field drops the entry and leaves its neighbours alone. The texts are checked again
// after opening, against the same limits as plain ones.
std::optional<PendingRequest> read_pending(const json& value, const ReminderTextKey& key) {
  if (!value.is_object()) return std::nullopt;
  auto identifier = text_field(value, "identifier");
  std::optional<std::string> title;
  std::optional<std::string> body;
  if (const auto sealed = text_field(value, "texts")) {
    auto texts = open_reminder_texts(key, *sealed);
    // A sealed text that does not open drops the entry; the plain fields are not tried in its
    // place.
    if (!texts) return std::nullopt;
    title = std::move(texts->title);
    body = std::move(texts->body);
  } else {
    title = text_field(value, "title");
    body = text_field(value, "body");
  }
  const auto after = int_field(value, "after");
  const auto it = value.find("trigger");
  if (!identifier || !title || !body || !after || it == value.end()) return std::nullopt;
  const auto trigger = read_trigger(*it);
  if (!trigger || !is_valid_reminder_id(*identifier) ||
      !is_printable_within(*title, kReminderTextChars) ||
      !is_printable_within(*body, kReminderTextChars))
    return std::nullopt;
  return PendingRequest{std::move(*identifier), std::move(*title), std::move(*body), *trigger,
                        *after};
}

std::optional<DeliveredNotice> read_delivered(const json& value) {
  if (!value.is_object()) return std::nullopt;
  auto identifier = text_field(value, "identifier");
  auto server = text_field(value, "server");
  const auto id = int_field(value, "id");
  // The upper bound makes the cast to 32 bits below exact: 4294967295 passes, 4294967296 does not.
  // Zero is no notification id.
  if (!identifier || !server || !id || !is_valid_reminder_id(*identifier) || *id <= 0 ||
      *id > std::numeric_limits<std::uint32_t>::max() || server->empty() || server->size() > 255)
    return std::nullopt;
  // Files of earlier versions name no process.
  std::string by;
  // A missing "by" leaves the name empty, but one that is there and not a string, or is too long,
  // refuses the entry.
  if (value.contains("by")) {
    const auto named = text_field(value, "by");
    if (!named || named->size() > 255) return std::nullopt;
    by = *named;
  }
  return DeliveredNotice{std::move(*identifier), static_cast<std::uint32_t>(*id),
                         std::move(*server), std::move(by)};
}

// An exclusive lock of the file's folder, held while it lives; the file itself is replaced by
// every write, so it cannot carry the lock. A missing folder has no file to guard.
class FolderLock {
 public:
  // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the lock on
  // after this object is gone.
  explicit FolderLock(const std::filesystem::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // Waits until the lock is free, and again when a signal interrupts the wait. Without a
    // descriptor the loop ends at once and no lock is held.
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  // A copy would close the same descriptor a second time.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

// Trims the list to its limit by dropping the requests that fire last. The ones kept stay in their
// old order, which due_requests uses to settle ties.
void keep_soonest(SchedulerState& state, std::int64_t now, GTimeZone* zone) {
  if (state.pending.size() <= kMaxPendingRequests) return;
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  for (std::size_t i = 0; i < state.pending.size(); ++i) {
    const auto at = next_fire(state.pending[i].trigger, state.pending[i].after, zone);
    // A request without a next time ranks at `now`, or at its own `after` if that is later, so it
    // has a place in the order. The index as second part lets the older entry win between equal
    // times.
    order.emplace_back(at.value_or(std::max(now, state.pending[i].after)), i);
  }
  std::stable_sort(order.begin(), order.end());
  std::vector<bool> keep(state.pending.size(), false);
  // Stays within `order` because the early return has ruled out shorter lists.
  for (std::size_t i = 0; i < kMaxPendingRequests; ++i) keep[order[i].second] = true;
  std::vector<PendingRequest> kept;
  for (std::size_t i = 0; i < state.pending.size(); ++i)
    if (keep[i]) kept.push_back(std::move(state.pending[i]));
  state.pending = std::move(kept);
}

}  // namespace

// Skips requests with a malformed identifier or no time left after `now`, such as a past date,
// without failing the rest. The result counts the requests that passed these checks, before the
// list is trimmed to its limit.
std::size_t add_requests(SchedulerState& state, std::vector<PendingRequest> requests,
                         std::int64_t now, GTimeZone* zone) {
  std::size_t accepted = 0;
  for (PendingRequest& request : requests) {
    if (!is_valid_reminder_id(request.identifier) || !next_fire(request.trigger, now, zone))
      continue;
    // Times up to now do not count as missed: a daily 09:00 added at 10:00 first fires tomorrow.
    request.after = now;
    // A request replaces the pending one with its identifier, so each identifier added here is
    // pending once, and the later of two in one batch stays.
    std::erase_if(state.pending,
                  [&](const PendingRequest& p) { return p.identifier == request.identifier; });
    state.pending.push_back(std::move(request));
    ++accepted;
  }
  keep_soonest(state, now, zone);
  return accepted;
}

void cancel_requests(SchedulerState& state, const std::vector<std::string>& identifiers) {
  std::erase_if(state.pending,
                [&](const PendingRequest& p) { return listed(identifiers, p.identifier); });
}

namespace {

// The requests of one planned reminder share their identifier up to its last "-": "rem-",
// the reminder's id and the plan's stamp; the suffix tells its occurrences apart.
std::string_view plan_of(std::string_view identifier) {
  // "rem-ab-17-2" gives "rem-ab-17". A valid identifier has at least the dash of "rem-", so rfind
  // finds one.
  return identifier.substr(0, identifier.rfind('-'));
}

// Date triggers compare as they are written: local minutes of one zone.
auto date_key(const ReminderTrigger& t) {
  // Tuples compare from the first member on, so the largest unit has to come first: 31 January
  // 09:00 sorts before 1 February 08:00.
  return std::tuple(t.year, t.month, t.day, t.hour, t.minute);
}

}  // namespace

// Returns copies and leaves the state as it is. Until mark_shown is called for a request, the next
// call returns it again.
std::vector<PendingRequest> due_requests(const SchedulerState& state, std::int64_t now,
                                         GTimeZone* zone) {
  std::vector<std::pair<const PendingRequest*, std::int64_t>> due;
  for (const PendingRequest& p : state.pending) {
    // Gives the first time after the stamp, so a repeating request missed several times is due
    // once: daily at 09:00, stamped Monday 10:00 and looked at on Thursday noon, yields Tuesday
    // 09:00 alone.
    const auto at = next_fire(p.trigger, p.after, zone);
    if (at && *at <= now) due.emplace_back(&p, *at);
  }
  // A reminder planned as one date a day and missed on several is due once: its latest.
  std::vector<PendingRequest> out;
  for (const auto& [p, at] : due) {
    // With Monday, Tuesday and Wednesday of one plan missed, only Wednesday has no later one and
    // remains. At equal times the pointers, which follow list order, let the last entry win;
    // otherwise both would be shown.
    const bool later_of_same = std::any_of(due.begin(), due.end(), [&](const auto& other) {
      return other.first != p && plan_of(other.first->identifier) == plan_of(p->identifier) &&
             (other.second > at || (other.second == at && other.first > p));
    });
    if (!later_of_same) out.push_back(*p);
  }
  return out;
}

// A repeating request stays with a newer stamp, while a date request goes. An identifier that is
// no longer pending changes nothing.
void mark_shown(SchedulerState& state, std::string_view identifier, std::int64_t now) {
  const auto it = std::find_if(state.pending.begin(), state.pending.end(),
                               [&](const PendingRequest& p) { return p.identifier == identifier; });
  if (it == state.pending.end()) return;
  if (it->trigger.kind != TriggerKind::date) {
    // The stamp does not move back, so a clock set to an earlier time does not bring times already
    // shown round again.
    it->after = std::max(it->after, now);
    return;
  }
  // The earlier dates of the same reminder were missed with it and are not shown after it.
  const std::string plan(plan_of(identifier));
  const auto shown = date_key(it->trigger);
  // The comparison includes equality, so this removes the shown request itself too. Later dates of
  // the plan stay.
  std::erase_if(state.pending, [&](const PendingRequest& p) {
    return p.trigger.kind == TriggerKind::date && plan_of(p.identifier) == plan &&
           date_key(p.trigger) <= shown;
  });
}

// The result can lie in the past when a request is due and not yet marked as shown. None means
// that nothing pending will fire.
std::optional<std::int64_t> next_wake(const SchedulerState& state, GTimeZone* zone) {
  std::optional<std::int64_t> soonest;
  for (const PendingRequest& p : state.pending) {
    const auto at = next_fire(p.trigger, p.after, zone);
    if (at && (!soonest || *at < *soonest)) soonest = at;
  }
  return soonest;
}

// The newest notice is at the back. Past the limit the oldest go from the front, and can then no
// longer be found by take_delivered_of.
void add_delivered(SchedulerState& state, DeliveredNotice notice) {
  state.delivered.push_back(std::move(notice));
  if (state.delivered.size() > kMaxDeliveredNotices)
    state.delivered.erase(state.delivered.begin(),
                          state.delivered.end() - static_cast<long>(kMaxDeliveredNotices));
}

// Removes the matching notices from the state and hands them to the caller, who now has the only
// record of their server ids.
std::vector<DeliveredNotice> take_delivered_of(SchedulerState& state,
                                               const std::vector<std::string>& reminder_ids) {
  std::vector<DeliveredNotice> taken;
  std::vector<DeliveredNotice> kept;
  for (DeliveredNotice& notice : state.delivered) {
    const bool match = std::any_of(reminder_ids.begin(), reminder_ids.end(), [&](auto& id) {
      // The closing dash ends the id, so "ab" matches "rem-ab-17-2" but not "rem-abc-17-2".
      return notice.identifier.starts_with("rem-" + id + "-");
    });
    (match ? taken : kept).push_back(std::move(notice));
  }
  state.delivered = std::move(kept);
  return taken;
}

// Each call seals with new nonces, so the same state gives a different text every time and
// comparing texts does not show whether anything changed.
std::string scheduler_file_text(const SchedulerState& state, const ReminderTextKey& key) {
  json pending = json::array();
  for (const PendingRequest& p : state.pending) {
    // A request whose texts cannot be sealed is left out; the next start writes it again.
    const auto texts = seal_reminder_texts(key, {p.title, p.body});
    if (!texts) continue;
    pending.push_back({{"identifier", p.identifier},
                       {"texts", *texts},
                       {"trigger", trigger_json(p.trigger)},
                       {"after", p.after}});
  }
  json delivered = json::array();
  for (const DeliveredNotice& d : state.delivered)
    delivered.push_back(
        {{"identifier", d.identifier}, {"id", d.server_id}, {"server", d.server}, {"by", d.by}});
  const json titles = {{"done", state.titles.done},
                       {"hour", state.titles.hour},
                       {"tomorrow", state.titles.tomorrow}};
  return json{{"pending", pending}, {"delivered", delivered}, {"titles", titles}}.dump(1);
}

// Text that fails as a whole gives an empty state with the default titles. Otherwise the three
// sections are read independently, and a bad entry costs itself alone.
SchedulerState parse_scheduler_file(std::string_view text, const ReminderTextKey& key) {
  SchedulerState state;
  const auto value = parse_strict(text);
  if (!value || !value->is_object()) return state;
  if (const auto it = value->find("pending"); it != value->end() && it->is_array()) {
    for (const json& entry : *it)
      if (auto p = read_pending(entry, key); p && state.pending.size() < kMaxPendingRequests) {
        // A later entry with the same identifier replaces the earlier one. Once the list is full,
        // further entries are ignored, whereas the delivered list below keeps its newest.
        cancel_requests(state, {p->identifier});
        state.pending.push_back(std::move(*p));
      }
  }
  if (const auto it = value->find("delivered"); it != value->end() && it->is_array()) {
    for (const json& entry : *it)
      if (auto d = read_delivered(entry)) add_delivered(state, std::move(*d));
  }
  if (const auto it = value->find("titles"); it != value->end() && it->is_object()) {
    const auto title = [&](const char* key, std::string& out) {
      const auto t = text_field(*it, key);
      // A title that is missing, too long or has control characters leaves the default in place.
      if (t && is_printable_within(*t, kActionTitleChars)) out = *t;
    };
    title("done", state.titles.done);
    title("hour", state.titles.hour);
    title("tomorrow", state.titles.tomorrow);
  }
  return state;
}

// Takes no lock. A file that cannot be read gives an empty state, the same as on a first start.
SchedulerState load_scheduler_file(const std::filesystem::path& path, const ReminderTextKey& key) {
  const auto text = read_regular_file(path, kMaxSchedulerFileBytes);
  return text ? parse_scheduler_file(*text, key) : SchedulerState{};
}

// Takes no lock either; change_scheduler_file holds it around the call. An error in making the
// folder is left to show in the result of the write.
bool save_scheduler_file(const std::filesystem::path& path, const SchedulerState& state,
                         const ReminderTextKey& key) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  return write_file_atomically(path, scheduler_file_text(state, key));
}

SchedulerState read_scheduler_file(const std::filesystem::path& path, const ReminderTextKey& key) {
  // The lock must be named to last until the return; an unnamed one would be released before the
  // file is read.
  const FolderLock lock(path.parent_path());
  return load_scheduler_file(path, key);
}

// `change` edits the freshly loaded state and returns whether to write it. It must not call this
// function or read_scheduler_file for a file in the same folder: each takes its own lock, and the
// second would wait for the first forever.
SchedulerState change_scheduler_file(const std::filesystem::path& path, const ReminderTextKey& key,
                                     const std::function<bool(SchedulerState&)>& change) {
  std::error_code ignored;
  // Comes before the lock, which needs an existing folder to hold.
  std::filesystem::create_directories(path.parent_path(), ignored);
  const FolderLock lock(path.parent_path());
  SchedulerState state = load_scheduler_file(path, key);
  // On false the file stays untouched, and the caller still gets the state as loaded and edited.
  if (change(state)) save_scheduler_file(path, state, key);
  return state;
}

}  // namespace orvane
