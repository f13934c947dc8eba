#pragma once
// How often window "main" loads its start page again after its web process ended unasked (a
// crash, the memory limit): at most kMaxCrashReloads times within any kCrashReloadSpan, so a page
// that takes its process down at once on every load is left after a few tries instead of
// looping. Pure; the shell keeps one record per web view, on the main thread.
#include <chrono>
#include <vector>

namespace orvane {

inline constexpr int kMaxCrashReloads = 3;
inline constexpr std::chrono::microseconds kCrashReloadSpan = std::chrono::seconds(60);

struct CrashReloads {
  // When the reloads still within the span were taken, oldest first; at most kMaxCrashReloads.
  std::vector<std::chrono::microseconds> taken;
};

// True, and `now` recorded, when another reload is allowed at `now` (a monotonic time);
// false, and nothing recorded, when kMaxCrashReloads were taken in the span before it.
bool take_crash_reload(CrashReloads& reloads, std::chrono::microseconds now);

}  // namespace orvane
