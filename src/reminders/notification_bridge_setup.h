#pragma once
// Registers the reminder-response callback with the notification bridge. Main thread.
namespace orvane {
void register_reminder_responses();
}
