#pragma once
// Registers the reminder-response callback with the notification bridge, with what the shell
// knows of window "main": whether it has the focus (plain notices are not posted then), and how
// a click's activation token reaches it. Main thread, once at setup.
#include <optional>

namespace orvane {
using FocusQuery = std::optional<bool> (*)();
using ActivationTokenHandler = void (*)(const char* token);
void register_reminder_responses(FocusQuery focus, ActivationTokenHandler on_activation);
}  // namespace orvane
