#pragma once
// The worker pool on which async command bodies and other blocking native work run. It grows:
// a task never waits for a free worker, so a body blocked on a long mutex (a token refresh, an
// update check) cannot hold up the tasks started after it. Idle workers end after a while.
// Any thread may start tasks.
#include <functional>

namespace orvane {

// Starts `task` on a worker; returns at once. The task must not throw (the dispatcher catches at
// its own boundary); an escaping exception is swallowed so the worker survives.
void spawn_async(std::function<void()> task);

}  // namespace orvane
