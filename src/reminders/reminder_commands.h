#pragma once
// The host's side of notifications and reminder notifications: the checks every command makes
// before the notification bridge sees anything, and the queue of the user's answers to reminder
// notifications, which the page drains. Any thread unless noted.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/host_base/command_result.h"

namespace orvane {

inline constexpr std::size_t kMaxResponses = 64;

CommandResult cmd_notify_permission();  // async
CommandResult cmd_notify_status();      // async
CommandResult cmd_notify(const std::string& title, const std::string& body);
CommandResult cmd_reminders_setup(const std::string& done, const std::string& hour,
                                  const std::string& tomorrow);
CommandResult cmd_reminders_schedule(const Json& items);  // async; `items` is a JSON array
CommandResult cmd_reminders_pending();                    // async
CommandResult cmd_reminders_cancel(const std::vector<std::string>& identifiers);
CommandResult cmd_reminders_clear_delivered(const std::vector<std::string>& reminder_ids);
CommandResult cmd_reminders_take_responses();

// Whether window "main" exists and has the focus: none when there is no window or no answer.
using MainWindowFocusQuery = std::optional<bool> (*)();
void set_main_window_focus_query(MainWindowFocusQuery query);

// The checked items of `reminders_schedule` as the bridge reads them, at most 64; none with
// `error` set (the dispatcher's argument text) when `items` cannot be read.
std::optional<Json> checked_schedule_items(const Json& items, std::string& error);

// A JSON array of strings, an optional leading space, tab, line feed or return; anything else
// gives none.
std::optional<std::vector<std::string>> read_string_array(const std::string& text);
// "+"? digits; anything else or an overflow reads as 0.
std::uint64_t read_count(const std::string& text);

// The response callback the bridge calls on its own thread (both texts NUL-terminated UTF-8).
extern "C" void on_reminder_response(const char* identifier, const char* action);
// Moves every queued (identifier, action) out, oldest first.
std::vector<std::pair<std::string, std::string>> take_reminder_responses();

}  // namespace orvane
