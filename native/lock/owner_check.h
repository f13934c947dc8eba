#pragma once
// Device-owner authentication through polkit on the system bus: CheckAuthorization of our own
// action (its defaults ask the user's own password) with user interaction allowed. Blocking;
// call it from a worker thread, never the main thread.
#include <cstdint>
#include <string>

namespace orvane {

// The polkit action that guards the vault key.
inline constexpr const char* kUnlockVaultAction = ORVANE_BUNDLE_ID ".unlock-vault";

// 0 authorised; 2 the dialog was dismissed or the check cancelled; 3 refused, failed, or no
// polkit / no authentication agent.
int32_t owner_check_blocking(const std::string& reason);

}  // namespace orvane
