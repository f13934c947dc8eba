#pragma once
// The program's background mode (`orvane --background`), which the XDG autostart entry of the
// per-user install starts at log-in: it shows reminders while the application is closed and
// hands an action on one to the application, starting it when needed. It holds the scheduler
// file and the notification server only; no window, web view, settings or vault. Main thread;
// answers the process's exit status.
namespace orvane {

inline constexpr const char* kBackgroundOption = "--background";

int run_reminders_background(const char* argv0);

}  // namespace orvane
