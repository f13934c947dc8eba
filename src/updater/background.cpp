#include "src/updater/background.h"

namespace orvane {
// Updates land with their own unit; until then no check runs.
void start_background_update_task() {}
}  // namespace orvane
