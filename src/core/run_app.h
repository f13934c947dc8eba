#pragma once
// Process entry of the native host. Main thread only; runs the GTK main loop.
#include <filesystem>

namespace orvane {
int run_app(int argc, char** argv);

// Quits through the main loop (so Exit runs and the web data is written out), then starts
// `executable` in this process's place. Any thread.
void quit_and_relaunch_into(const std::filesystem::path& executable);
}  // namespace orvane
