#pragma once
// The process's main thread (the one that runs the GTK main loop) and handing work to it.
#include <functional>

namespace orvane {

// True on the thread that started the process.
bool on_main_thread();

// Runs `work` now when called on the main thread, else queues it on the default main context
// and returns at once.
void run_on_main(std::function<void()> work);

}  // namespace orvane
