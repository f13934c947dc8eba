/*
 * Drops expired entries before counting, so after reloads at 0, 10 and 20 s, one at 60 s passes.
 */
#include "src/core/crash_reload_limit.h"

namespace orvane {

bool take_crash_reload(CrashReloads& reloads, std::chrono::microseconds now) {
  std::erase_if(reloads.taken, [now](auto at) { return now - at >= kCrashReloadSpan; });
  if (reloads.taken.size() >= static_cast<size_t>(kMaxCrashReloads)) return false;
  reloads.taken.push_back(now);
  return true;
}

}  // namespace orvane
