#include "src/reminders/notification_bridge_setup.h"

namespace orvane {
// Reminders land with their own unit; until then there is nothing to register.
void register_reminder_responses() {}
}  // namespace orvane
