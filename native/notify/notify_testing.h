#pragma once
// Seams for tests of the notification bridge: the scheduler file's place, the clock and zone,
// a forced scheduler run and a wait for the queue. Without them the file is
// $XDG_DATA_HOME/app.orvane.desktop/notifications.json and the clock is the system's (moved by
// the offset file named by ORVANE_TEST_CLOCK in test builds).
#include <glib.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "native/notify/reminder_text_seal.h"

namespace orvane {

void notify_set_scheduler_file(const std::filesystem::path& path);
// `zone` answers a new reference.
void notify_set_clock(std::function<std::int64_t()> now, std::function<GTimeZone*()> zone);
// Re-reads the file (as at a start), then shows what is due and re-arms the timer.
void notify_reload_scheduler();
// Shows what is due and re-arms, as after a clock change or a wake from sleep.
void notify_wake_scheduler();
// Returns once everything queued before the call has run on the scheduler thread.
void notify_flush();
// Whether this process holds reminder delivery now.
bool notify_delivering();
// The key this process seals the reminder texts of the file with.
const ReminderTextKey& notify_text_key();

}  // namespace orvane
