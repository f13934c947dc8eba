#pragma once
// The bodies of the 31 application commands, one free function each, arguments already parsed
// in the order the command table extracts them. Sync bodies run on the main thread and must not
// wait for anything that needs it; async bodies run on a worker of the async runtime and may
// block there. Every body answers by returning; the dispatcher turns that into exactly one reply.
#include "src/host_base/command_result.h"

#include <string>
#include <vector>

namespace orvane {

struct SettingsPatch;  // src/settings/settings.h

// Vault (src/vault/).
CommandResult cmd_vault_status();
CommandResult cmd_vault_unlock(const std::string& reason);  // async
CommandResult cmd_vault_lock();
CommandResult cmd_vault_set_lock(bool on, const std::string& reason);  // async
CommandResult cmd_vault_erase();
CommandResult cmd_vault_seal(const std::string& plain, const std::string& label);
CommandResult cmd_vault_open(const std::string& blob, const std::string& label);

// Settings file (src/settings/).
CommandResult cmd_app_info();
CommandResult cmd_app_settings();
CommandResult cmd_app_set_settings(const SettingsPatch& patch);

// Platform calls (src/native/).
// Answers once the launch has ended: true when a browser or mail program was started.
CommandResult cmd_open_external(const std::string& url);  // async

// Updates (src/updater/).
CommandResult cmd_update_check();    // async
CommandResult cmd_update_install();  // async
CommandResult cmd_update_status();

// Downloads (src/downloads/).
CommandResult cmd_save_download(const std::string& name, const std::string& data_base64);
// Shows the Downloads folder in the file manager: false when there is none to show.
CommandResult cmd_open_downloads();

// Notifications and reminders (src/reminders/).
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

// Dictation (src/dictation/).
CommandResult cmd_dictation_start(const std::string& locale);
CommandResult cmd_dictation_stop();

// Text recognition (src/ocr/).
CommandResult cmd_read_text(const std::string& image_base64);  // async

// Session (src/session/).
CommandResult cmd_session_sign_in();                 // async
CommandResult cmd_session_access_token(bool force);  // async; absent or null force is false
CommandResult cmd_session_sign_out();                // async
CommandResult cmd_session_status();

}  // namespace orvane
