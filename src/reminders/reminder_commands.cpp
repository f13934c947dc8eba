/*
 * Turns page commands into notification bridge calls: input is filtered and cut to length here,
 * then handed over as C strings or JSON text. Commands that need an answer start a pending call,
 * give its context and bridge_reply_callback to the bridge, and wait in await for a result that
 * may be absent. In the other direction on_reminder_response queues the user's answers under a
 * mutex and signals the page, which drains them through take_reminder_responses. The only other
 * shared state is the focus query, an atomic pointer that cmd_notify reads.
 */
#include "src/reminders/reminder_commands.h"

#include <atomic>
#include <deque>
#include <limits>
#include <mutex>

#include "native/core/bridge_contract.h"
#include "native/notify/qx_notify.h"
#include "native/notify/reminder_rules.h"
#include "src/host_base/command_args.h"
#include "src/host_base/web_messages.h"

namespace orvane {
namespace {

constexpr std::size_t kMaxItems = 64;
constexpr std::size_t kMaxIdentifiers = 256;
constexpr std::size_t kNotifyChars = 120;

// Atomic because setup writes it while a command may read it on another thread. Null means there
// is nobody to ask, and cmd_notify then posts.
std::atomic<MainWindowFocusQuery> g_focus_query{nullptr};

struct ResponseQueue {
  std::mutex lock;
  std::deque<std::pair<std::string, std::string>> entries;
};

// The function-local static is built on first use, which C++ makes thread-safe, so the bridge's
// thread and a command may both be the first to arrive.
ResponseQueue& responses() {
  static ResponseQueue queue;
  return queue;
}

std::optional<BridgeResult> await(PendingBridgeCall& call) {
  return call.result.wait();
}

std::string reply_text(const BridgeResult& result) {
  const std::string raw(result.bytes.begin(), result.bytes.end());
  // The reply is raw bytes, so it is repaired before it is treated as text. GLib returns a new
  // buffer that must be released with g_free.
  gchar* valid = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

// The first `count` characters (scalar values), invalid UTF-8 replaced.
std::string first_chars(const std::string& text, std::size_t count) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  const gchar* end = valid;
  // Steps over whole characters, so the cut never lands inside one: "héllo" with a count of 2
  // gives "hé", which is three bytes.
  for (std::size_t i = 0; i < count && *end; ++i) end = g_utf8_next_char(end);
  std::string out(valid, static_cast<std::size_t>(end - valid));
  g_free(valid);
  return out;
}

std::string json_text(const std::vector<std::string>& list) {
  return Json(list).dump();
}

// A field of an item: the object's key, or the array's place.
const Json* item_field(const Json& item, const char* key, std::size_t index) {
  // The result points into `item` and lives no longer than it does. Null means the field is
  // absent, which callers report as missing.
  if (item.is_object()) {
    const auto it = item.find(key);
    return it == item.end() ? nullptr : &*it;
  }
  return index < item.size() ? &item[index] : nullptr;
}

struct ItemError {
  std::string message;
};

// Reads a 32-bit field into 64 bits, wide enough for both the signed and the unsigned range. On
// failure it gives none and leaves the reason in `message`.
std::optional<std::int64_t> read_number(const Json& trigger, const char* key, bool is_signed,
                                        std::string& message) {
  const auto it = trigger.find(key);
  if (it == trigger.end()) {
    message = std::string("missing field `") + key + "`";
    return std::nullopt;
  }
  if (is_signed && it->is_number_integer()) {
    // The cap comes before the cast because 2^64-1 would otherwise turn into -1 and pass the range
    // test. Capped at 2^40 it is still above the i32 maximum, so it is refused.
    const auto n = it->is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                  it->get<std::uint64_t>(), 1ull << 40))
                                            : it->get<std::int64_t>();
    if (n >= std::numeric_limits<std::int32_t>::min() &&
        n <= std::numeric_limits<std::int32_t>::max())
      return n;
  }
  if (!is_signed && it->is_number_unsigned() &&
      it->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return static_cast<std::int64_t>(it->get<std::uint64_t>());
  // The JSON library keeps signed and unsigned integers apart, so a non-negative value stored as
  // signed misses the test above and is accepted here.
  if (!is_signed && it->is_number_integer() && it->get<std::int64_t>() >= 0 &&
      it->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return it->get<std::int64_t>();
  // Fractions, strings and integers out of range all end here; 7.0 is refused although its value
  // is whole.
  message = invalid_type_message(*it, is_signed ? "i32" : "u32");
  return std::nullopt;
}

// Reads only the fields that the trigger's kind uses and ignores other keys. `message` must be
// empty on entry, since any text in it counts as a failure. Calendar ranges are left to
// trigger_in_range.
std::optional<ReminderTrigger> read_trigger(const Json& value, std::string& message) {
  if (!value.is_object()) {
    message = invalid_type_message(value, "internally tagged enum Trigger");
    return std::nullopt;
  }
  const auto type = value.find("type");
  if (type == value.end()) {
    message = "missing field `type`";
    return std::nullopt;
  }
  const auto kind = type->is_string() ? trigger_kind_named(type->get<std::string>()) : std::nullopt;
  if (!kind) {
    message = "unknown variant, expected one of `date`, `daily`, `weekly`, `monthly`";
    return std::nullopt;
  }
  ReminderTrigger t{.kind = *kind};
  // Does nothing once a message is set, so the first bad field is the one reported and later ones
  // cannot overwrite it.
  const auto field = [&](const char* key, bool is_signed, std::int64_t& out) {
    if (!message.empty()) return;
    if (auto n = read_number(value, key, is_signed, message)) out = *n;
  };
  if (*kind == TriggerKind::date) {
    field("year", true, t.year);
    field("month", false, t.month);
    field("day", false, t.day);
  } else if (*kind == TriggerKind::weekly) {
    field("weekday", false, t.weekday);
  } else if (*kind == TriggerKind::monthly) {
    field("day", false, t.day);
  }
  // Every kind has a time of day. It is read last, so a monthly trigger lacking both day and hour
  // reports the day.
  field("hour", false, t.hour);
  field("minute", false, t.minute);
  if (!message.empty()) return std::nullopt;
  return t;
}

// Builds the object anew from the parsed fields, so stray input keys never reach the bridge: a
// weekly trigger sent with a "year" comes out with type, weekday, hour and minute only.
Json trigger_json(const ReminderTrigger& t) {
  Json out = {{"type", trigger_type_name(t.kind)}};
  switch (t.kind) {
    case TriggerKind::date:
      out["year"] = t.year, out["month"] = t.month, out["day"] = t.day;
      break;
    case TriggerKind::weekly:
      out["weekday"] = t.weekday;
      break;
    case TriggerKind::monthly:
      out["day"] = t.day;
      break;
    case TriggerKind::daily:
      break;
  }
  out["hour"] = t.hour;
  out["minute"] = t.minute;
  return out;
}

}  // namespace

void set_main_window_focus_query(MainWindowFocusQuery query) {
  g_focus_query.store(query);
}

// Separates two kinds of bad input: an element of the wrong shape fails the call, while a readable
// one with an invalid identifier or a trigger out of range is silently left out.
std::optional<Json> checked_schedule_items(const Json& items, std::string& error) {
  const auto fail = [&](const std::string& message) {
    error = invalid_args_text("reminders_schedule", "items", message);
    return std::nullopt;
  };
  if (!items.is_array()) return fail(invalid_type_message(items, "a sequence"));
  // Every element is read first: one unreadable element fails the whole call.
  struct Read {
    std::string identifier, title, body;
    ReminderTrigger trigger;
  };
  std::vector<Read> read;
  for (const Json& item : items) {
    // An array element must hold exactly identifier, title, body and trigger in that order. An
    // object may carry extra keys, which are ignored.
    if (!(item.is_object() || (item.is_array() && item.size() == 4)))
      return fail(invalid_type_message(item, "struct Item"));
    Read r;
    const char* names[] = {"identifier", "title", "body"};
    std::string* texts[] = {&r.identifier, &r.title, &r.body};
    for (std::size_t i = 0; i < 3; ++i) {
      const Json* field = item_field(item, names[i], i);
      if (!field) return fail(std::string("missing field `") + names[i] + "`");
      if (!field->is_string()) return fail(invalid_type_message(*field, "a string"));
      *texts[i] = field->get<std::string>();
    }
    const Json* trigger = item_field(item, "trigger", 3);
    if (!trigger) return fail("missing field `trigger`");
    std::string message;
    const auto t = read_trigger(*trigger, message);
    if (!t) return fail(message);
    r.trigger = *t;
    read.push_back(std::move(r));
  }
  Json kept = Json::array();
  for (const Read& r : read) {
    // The cap counts kept items, not received ones: of 70 readable items with 10 invalid, all 60
    // others are kept, and of 70 valid ones the first 64.
    if (kept.size() == kMaxItems) break;
    if (!is_valid_reminder_id(r.identifier) || !trigger_in_range(r.trigger)) continue;
    kept.push_back({{"identifier", r.identifier},
                    {"title", printable_prefix(r.title, kReminderTextChars)},
                    {"body", printable_prefix(r.body, kReminderTextChars)},
                    {"trigger", trigger_json(r.trigger)}});
  }
  return kept;
}

std::optional<std::vector<std::string>> read_string_array(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' || text[start] == '\r'))
    ++start;
  if (start == text.size() || text[start] != '[') return std::nullopt;
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // tested next.
  const auto value =
      Json::parse(text.begin() + static_cast<long>(start), text.end(), nullptr, false);
  if (value.is_discarded() || !value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const Json& element : value) {
    // One element that is not a string rejects the whole list, not just that element.
    if (!element.is_string()) return std::nullopt;
    out.push_back(element.get<std::string>());
  }
  return out;
}

std::uint64_t read_count(const std::string& text) {
  std::size_t i = text.starts_with('+') ? 1 : 0;
  // Covers both the empty text and a lone "+".
  if (i == text.size()) return 0;
  std::uint64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap unnoticed. With n at
    // 1844674407370955161 a next digit of 5 gives exactly the maximum and passes, while 6 returns
    // 0.
    if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    n = n * 10 + digit;
  }
  return n;
}

extern "C" void on_reminder_response(const char* identifier, const char* action) {
  if (!identifier || !action) return;
  const auto owned = [](const char* text) {
    gchar* valid = g_utf8_make_valid(text, -1);
    std::string out(valid);
    g_free(valid);
    return out;
  };
  // Both texts are copied into owned, valid UTF-8 strings, because the queue keeps them after this
  // callback has returned.
  std::string id = owned(identifier);
  std::string word = owned(action);
  if (!is_valid_reminder_id(id)) return;
  if (word != "open" && word != "done" && word != "hour" && word != "tomorrow") return;
  {
    ResponseQueue& queue = responses();
    std::lock_guard<std::mutex> guard(queue.lock);
    // A full queue gives up its oldest answer, so it stays at 64 entries and the newest one is
    // always kept.
    if (queue.entries.size() >= kMaxResponses) queue.entries.pop_front();
    queue.entries.emplace_back(std::move(id), std::move(word));
  }
  // Sent after the inner block has released the lock, so a drain prompted by this message does not
  // wait on this thread. The answer is queued first, so the page can find it.
  send_to_web(WebMessage::reminder_response());
}

std::vector<std::pair<std::string, std::string>> take_reminder_responses() {
  ResponseQueue& queue = responses();
  std::lock_guard<std::mutex> guard(queue.lock);
  // Copying and clearing happen under one lock; an answer arriving between them would otherwise be
  // erased unread.
  std::vector<std::pair<std::string, std::string>> out(queue.entries.begin(), queue.entries.end());
  queue.entries.clear();
  return out;
}

// ---- the command bodies ----

CommandResult cmd_notify(const std::string& title, const std::string& body) {
  // Loaded once into a local, so the pointer that is tested is also the one called.
  if (MainWindowFocusQuery query = g_focus_query.load()) {
    // No answer counts as not focused, so the notice is posted. The value false tells the page
    // that nothing was posted.
    if (query().value_or(false)) return CommandResult::success(false);
  }
  // Named locals keep the text alive while the bridge call uses the pointers from c_str.
  const std::string t = c_string(first_chars(title, kNotifyChars));
  const std::string b = c_string(first_chars(body, kNotifyChars));
  qx_notify(t.c_str(), b.c_str());
  return CommandResult::success(true);
}

CommandResult cmd_notify_permission() {
  PendingBridgeCall call = start_bridge_call();
  qx_notify_permission(call.ctx, bridge_reply_callback);
  const auto result = await(call);
  // A missing reply and a status other than OK both read as false; neither makes the command fail.
  return CommandResult::success(result && result->status == QX_STATUS_OK);
}

CommandResult cmd_notify_status() {
  PendingBridgeCall call = start_bridge_call();
  qx_notify_status(call.ctx, bridge_reply_callback);
  const auto result = await(call);
  if (result) {
    const std::string raw(result->bytes.begin(), result->bytes.end());
    // Only these three words are passed on. Any other reply, or none, becomes "unavailable".
    if (raw == "granted" || raw == "denied" || raw == "ask") return CommandResult::success(raw);
  }
  return CommandResult::success("unavailable");
}

CommandResult cmd_reminders_setup(const std::string& done, const std::string& hour,
                                  const std::string& tomorrow) {
  const std::string d = c_string(printable_prefix(done, kActionTitleChars));
  const std::string h = c_string(printable_prefix(hour, kActionTitleChars));
  const std::string t = c_string(printable_prefix(tomorrow, kActionTitleChars));
  qx_reminders_categories(d.c_str(), h.c_str(), t.c_str());
  return CommandResult::success();
}

CommandResult cmd_reminders_pending() {
  PendingBridgeCall call = start_bridge_call();
  qx_reminders_pending(call.ctx, bridge_reply_callback);
  const auto result = await(call);
  Json out = Json::array();
  if (!result) return CommandResult::success(out);
  // An unreadable reply counts as an empty list, and identifiers from the bridge go through the
  // same check as those from the page.
  for (const std::string& id :
       read_string_array(reply_text(*result)).value_or(std::vector<std::string>{})) {
    if (out.size() == kMaxIdentifiers) break;
    if (is_valid_reminder_id(id)) out.push_back(id);
  }
  return CommandResult::success(out);
}

CommandResult cmd_reminders_schedule(const Json& items) {
  std::string error;
  const auto kept = checked_schedule_items(items, error);
  if (!kept) return CommandResult::failure(error);
  // Nothing survived the checks, so the answer is 0 without calling the bridge.
  if (kept->empty()) return CommandResult::success(0);
  std::string text;
  try {
    // dump throws when a string is not valid UTF-8; the handler turns that into bad_items.
    text = c_string(kept->dump());
  } catch (const Json::exception&) {
    return CommandResult::failure(StatusCode::bad_items);
  }
  PendingBridgeCall call = start_bridge_call();
  qx_reminders_schedule(text.c_str(), call.ctx, bridge_reply_callback);
  const auto result = await(call);
  if (!result || result->status != QX_STATUS_OK) return CommandResult::failure(StatusCode::failed);
  // The reply is a decimal count. Text that read_count cannot read gives 0, still as a success.
  return CommandResult::success(read_count(reply_text(*result)));
}

CommandResult cmd_reminders_cancel(const std::vector<std::string>& identifiers) {
  std::vector<std::string> kept;
  for (const std::string& id : identifiers) {
    if (kept.size() == kMaxIdentifiers) break;
    // Invalid identifiers are skipped and do not use up the cap. If none remain, the bridge still
    // gets an empty array.
    if (is_valid_reminder_id(id)) kept.push_back(id);
  }
  const std::string text = c_string(json_text(kept));
  qx_reminders_cancel(text.c_str());
  return CommandResult::success();
}

CommandResult cmd_reminders_clear_delivered(const std::vector<std::string>& reminder_ids) {
  std::vector<std::string> kept;
  for (const std::string& id : reminder_ids) {
    if (kept.size() == kMaxIdentifiers) break;
    // Uses the bare identifier check, unlike cancel, which uses is_valid_reminder_id.
    if (is_valid_bare_reminder_id(id)) kept.push_back(id);
  }
  const std::string text = c_string(json_text(kept));
  qx_reminders_clear_delivered(text.c_str());
  return CommandResult::success();
}

CommandResult cmd_reminders_take_responses() {
  // Draining empties the queue, so a second call with no new answers returns an empty array.
  Json out = Json::array();
  for (auto& [identifier, action] : take_reminder_responses())
    out.push_back({{"identifier", identifier}, {"action", action}});
  return CommandResult::success(out);
}

}  // namespace orvane
