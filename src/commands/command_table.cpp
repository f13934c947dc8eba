/*
 * Ties the command names a page may call to the functions that carry them out. An adapter reads
 * its typed arguments from CommandArgs by key, answers with the status of the first read that
 * fails, and otherwise hands the values to the cmd_ function. The gate first asks
 * is_permitted_command, then answers event names itself, and passes the remaining calls to the
 * dispatcher along with command_table(). Both tables are constexpr, so there is no state to set up
 * or guard.
 */
#include "src/commands/command_table.h"

#include "src/commands/settings_patch_arg.h"
#include "src/commands/text_args.h"
#include "src/dictation/dictation.h"
#include "src/downloads/download_commands.h"
#include "src/links/open_external_command.h"
#include "src/read_text/read_text_command.h"
#include "src/reminders/reminder_commands.h"
#include "src/session/session_commands.h"
#include "src/settings/settings_commands.h"
#include "src/updater/update_commands.h"
#include "src/vault/vault_commands.h"

#include <array>

namespace orvane {
namespace {

// A body without arguments: the payload is not looked at (keys not listed are ignored).
template <CommandResult (*Body)()>
CommandResult no_args(const CommandArgs&) {
  return Body();
}

// A failed read ends the call here with its own status, so Body runs only with a text in hand.
template <CommandResult (*Body)(const std::string&)>
CommandResult one_text(const CommandArgs& args, std::string_view key) {
  const auto value = args.text(key);
  if (!value) return value.status();
  return Body(*value);
}

CommandResult vault_unlock(const CommandArgs& a) {
  return one_text<cmd_vault_unlock>(a, "reason");
}

CommandResult vault_set_lock(const CommandArgs& a) {
  const auto on = a.boolean("on");
  // Tests whether the read succeeded, not the flag: a call with `on` false goes on to the body. If
  // both arguments are bad, the answer is the status for `on`.
  if (!on) return on.status();
  const auto reason = a.text("reason");
  if (!reason) return reason.status();
  return cmd_vault_set_lock(*on, *reason);
}

// The key `plain` is also this command's text_key in kByteRoadCommands (byte_call.h); the two must
// stay the same.
CommandResult vault_seal(const CommandArgs& a) {
  return run_with_two_texts(a, "plain", "label", cmd_vault_seal);
}
// As with sealing, `blob` must match the text_key in kByteRoadCommands.
CommandResult vault_open(const CommandArgs& a) {
  return run_with_two_texts(a, "blob", "label", cmd_vault_open);
}
CommandResult app_set_settings(const CommandArgs& a) {
  return run_app_set_settings(a);
}
CommandResult open_external(const CommandArgs& a) {
  return one_text<cmd_open_external>(a, "url");
}

CommandResult save_download(const CommandArgs& a) {
  return run_with_two_texts(a, "name", "dataBase64", cmd_save_download);
}

CommandResult notify(const CommandArgs& a) {
  return run_with_two_texts(a, "title", "body", cmd_notify);
}

CommandResult reminders_setup(const CommandArgs& a) {
  const auto done = a.text("done");
  if (!done) return done.status();
  const auto hour = a.text("hour");
  if (!hour) return hour.status();
  const auto tomorrow = a.text("tomorrow");
  if (!tomorrow) return tomorrow.status();
  return cmd_reminders_setup(*done, *hour, *tomorrow);
}

CommandResult reminders_schedule(const CommandArgs& a) {
  const auto items = a.array("items");
  if (!items) return items.status();
  return cmd_reminders_schedule(*items);
}

CommandResult reminders_cancel(const CommandArgs& a) {
  const auto ids = a.text_array("identifiers");
  if (!ids) return ids.status();
  return cmd_reminders_cancel(*ids);
}

// The key here is `reminderIds`, not the `identifiers` that reminders_cancel reads.
CommandResult reminders_clear_delivered(const CommandArgs& a) {
  const auto ids = a.text_array("reminderIds");
  if (!ids) return ids.status();
  return cmd_reminders_clear_delivered(*ids);
}

CommandResult dictation_start(const CommandArgs& a) {
  return one_text<cmd_dictation_start>(a, "locale");
}
CommandResult read_text(const CommandArgs& a) {
  return one_text<cmd_read_text>(a, "imageBase64");
}

CommandResult session_access_token(const CommandArgs& a) {
  const auto force = a.optional_boolean("force");
  // Only a failed read stops here; a `force` read as false still reaches the body.
  if (!force) return force.status();
  return cmd_session_access_token(*force);
}

using enum CommandRun;

// The array size is part of the type: a 33rd row does not compile until it is raised, and a
// removed row without lowering it leaves a value-initialised entry at the end. Names must be
// unique, since find_command returns the first match and a later duplicate would never run.
constexpr std::array<CommandEntry, 32> kCommands{{
    {"vault_status", sync, no_args<cmd_vault_status>},
    {"vault_unlock", async, vault_unlock},
    {"vault_lock", sync, no_args<cmd_vault_lock>},
    {"vault_set_lock", async, vault_set_lock},
    {"vault_erase", sync, no_args<cmd_vault_erase>},
    {"vault_seal", sync, vault_seal},
    {"vault_open", sync, vault_open},
    {"app_info", sync, no_args<cmd_app_info>},
    {"app_settings", sync, no_args<cmd_app_settings>},
    {"app_set_settings", sync, app_set_settings},
    {"open_external", async, open_external},
    {"update_check", async, no_args<cmd_update_check>},
    {"update_install", async, no_args<cmd_update_install>},
    {"update_status", sync, no_args<cmd_update_status>},
    {"save_download", sync, save_download},
    {"open_downloads", sync, no_args<cmd_open_downloads>},
    {"notify_permission", async, no_args<cmd_notify_permission>},
    {"notify_status", async, no_args<cmd_notify_status>},
    {"notify", sync, notify},
    {"reminders_setup", sync, reminders_setup},
    {"reminders_schedule", async, reminders_schedule},
    {"reminders_pending", async, no_args<cmd_reminders_pending>},
    {"reminders_cancel", sync, reminders_cancel},
    {"reminders_clear_delivered", sync, reminders_clear_delivered},
    {"reminders_take_responses", sync, no_args<cmd_reminders_take_responses>},
    {"dictation_start", sync, dictation_start},
    {"dictation_stop", sync, no_args<cmd_dictation_stop>},
    {"read_text", async, read_text},
    {"session_sign_in", async, no_args<cmd_session_sign_in>},
    {"session_access_token", async, session_access_token},
    {"session_sign_out", async, no_args<cmd_session_sign_out>},
    {"session_status", sync, no_args<cmd_session_status>},
}};

// The gate answers these with success before it dispatches, so a row of the same name in kCommands
// would not be reached through it.
constexpr std::array<std::string_view, 4> kEventCommands{"event_emit", "event_emit_to",
                                                         "event_listen", "event_unlisten"};

}  // namespace

// The span views a constant with static storage, so callers may keep it.
std::span<const CommandEntry> command_table() {
  return kCommands;
}

std::span<const std::string_view> event_command_names() {
  return kEventCommands;
}

bool is_event_command(std::string_view name) {
  for (std::string_view event : kEventCommands) {
    if (event == name) return true;
  }
  return false;
}

// The permitted set is the union of both tables, so adding a row to kCommands also opens that
// command to the page. For example, "vault_status" is no event name but is found in the table,
// giving true; "vault" equals no whole name in either, giving false.
bool is_permitted_command(std::string_view name) {
  return is_event_command(name) || find_command(command_table(), name) != nullptr;
}

}  // namespace orvane
