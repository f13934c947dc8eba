#pragma once
// Device-owner authentication through polkit on the system bus: CheckAuthorization of our own
// action (its defaults ask the user's own password) with user interaction allowed. Blocking;
// call it from a worker thread, never the main thread.
#include <cstdint>
#include <string>

namespace orvane {

// The polkit actions that guard the vault key, one per purpose (QX_OWNER_* of lock.h), so the
// system dialog says what it is for: polkit shows only its policy's own, translated message.
inline constexpr const char* kUnlockVaultAction = ORVANE_BUNDLE_ID ".unlock-vault";
inline constexpr const char* kLockOnAction = ORVANE_BUNDLE_ID ".lock-on";
inline constexpr const char* kLockOffAction = ORVANE_BUNDLE_ID ".lock-off";

// The action of a purpose, or nullptr for an unknown purpose.
const char* owner_check_action(int32_t purpose);

// 0 authorised; 2 the dialog was dismissed or the check cancelled; 3 refused, failed, unknown
// purpose, or no polkit / no authentication agent.
int32_t owner_check_blocking(int32_t purpose, const std::string& reason);

}  // namespace orvane
