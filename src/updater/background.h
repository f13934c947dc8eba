#pragma once
// Background update checks, started by setup_app.
namespace orvane {
void start_background_update_task();
}
