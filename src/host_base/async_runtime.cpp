#include "src/host_base/async_runtime.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace orvane {

// Guarded by `mutex`: `queue`, `workers` and `idle`. `workers` counts threads that run or are
// being started; `idle` those of them waiting for a task.
struct WorkerPool::State {
  std::size_t max_workers;
  std::chrono::milliseconds idle_lifetime;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::size_t workers = 0;
  std::size_t idle = 0;
};

namespace {

void work(const std::shared_ptr<WorkerPool::State>& state) {
  std::unique_lock<std::mutex> lock(state->mutex);
  for (;;) {
    if (state->queue.empty()) {
      ++state->idle;
      const bool woke = state->wake.wait_for(lock, state->idle_lifetime,
                                             [&state] { return !state->queue.empty(); });
      --state->idle;
      if (!woke) {
        --state->workers;
        return;
      }
    }
    auto task = std::move(state->queue.front());
    state->queue.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
    }
    task = nullptr;  // release captured state outside the lock
    lock.lock();
  }
}

}  // namespace

WorkerPool::WorkerPool(std::size_t max_workers, std::chrono::milliseconds idle_lifetime)
    : state_(std::make_shared<State>()) {
  state_->max_workers = max_workers > 0 ? max_workers : 1;
  state_->idle_lifetime = idle_lifetime;
}

void WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queue.push_back(std::move(task));
    // Every queued task beyond the idle workers needs a worker of its own, up to the cap.
    if (state_->idle >= state_->queue.size()) {
      state_->wake.notify_one();
      return;
    }
    if (state_->workers >= state_->max_workers) return;  // a busy worker takes it later
    ++state_->workers;
  }
  try {
    std::thread([state = state_] { work(state); }).detach();
    return;
  } catch (...) {
    // The system gave no thread (std::system_error, or no memory for its state).
  }
  std::deque<std::function<void()>> stranded;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    --state_->workers;
    // With a worker left the queue still drains; with none, nothing would ever run it.
    if (state_->workers == 0) stranded.swap(state_->queue);
  }
  // Destroyed outside the lock: a task's captured state may answer a call as it goes.
  stranded.clear();
}

void spawn_async(std::function<void()> task) {
  // Made on first use and never destroyed: detached workers may still be running at exit.
  static WorkerPool* pool = new WorkerPool(kMaxAsyncWorkers, kAsyncWorkerIdleLifetime);
  pool->spawn(std::move(task));
}

}  // namespace orvane
