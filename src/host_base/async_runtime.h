#pragma once
// The worker pool on which async command bodies and other blocking native work run. It grows
// with the work, so a body blocked on a long wait (a token refresh, an update check) does not
// hold up the tasks started after it, but only up to a cap: past it, and whenever the system
// refuses another thread, a task waits in the queue for a busy worker to come free. Idle
// workers end after a while. Any thread may start tasks; starting one never blocks and never
// throws.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace orvane {

inline constexpr std::size_t kMaxAsyncWorkers = 64;
inline constexpr std::chrono::milliseconds kAsyncWorkerIdleLifetime{20'000};

class WorkerPool {
 public:
  WorkerPool(std::size_t max_workers, std::chrono::milliseconds idle_lifetime);
  // Queues `task` for a worker, starting one when none is idle and the cap allows. A task that
  // can never run (no worker exists and none can be started) is destroyed unrun at once: a
  // dispatcher task then answers its command's failure text through its responder. The task
  // must not throw; an escaping exception is swallowed so the worker survives.
  void spawn(std::function<void()> task);

  struct State;

 private:
  // Shared with the workers, which may outlive this object.
  std::shared_ptr<State> state_;
};

// Starts `task` on the process's pool (kMaxAsyncWorkers); returns at once.
void spawn_async(std::function<void()> task);

}  // namespace orvane
