/*
 * Stores the focus query and activation hook before starting the bridge, so both are in place when
 * responses begin.
 */
#include "src/reminders/notification_bridge_setup.h"

#include "native/notify/qx_notify.h"
#include "src/reminders/reminder_commands.h"

namespace orvane {
void register_reminder_responses(FocusQuery focus, ActivationTokenHandler on_activation) {
  set_main_window_focus_query(focus);
  qx_reminders_set_activation_hook(on_activation);
  qx_reminders_init(on_reminder_response);
}
}  // namespace orvane
