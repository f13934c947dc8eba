#include "src/updater/background.h"

namespace orvane {
// Updates land with their own unit; until then no check runs.
void start_background_update_task() {}
void start_menu_update_check() {}
}  // namespace orvane

namespace orvane {
// Nothing is ever pending until updates land.
void install_pending_update_on_exit() {}
}  // namespace orvane
