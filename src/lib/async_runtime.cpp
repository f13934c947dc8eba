#include "src/lib/async_runtime.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

constexpr auto kIdleLifetime = std::chrono::seconds(20);

// Guarded by `mutex`: `queue` and `idle`. A new worker is made whenever a task arrives and no
// worker is idle, so the queue never holds more tasks than there are idle workers to take them.
class GrowingPool {
 public:
  void spawn(std::function<void()> task) {
    bool need_worker = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(task));
      if (idle_ >= queue_.size()) {
        wake_.notify_one();
      } else {
        need_worker = true;
      }
    }
    if (need_worker) std::thread([this] { work(); }).detach();
  }

 private:
  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (queue_.empty()) {
        ++idle_;
        const bool woke = wake_.wait_for(lock, kIdleLifetime, [this] { return !queue_.empty(); });
        --idle_;
        if (!woke) return;
      }
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        task();
      } catch (...) {
      }
      task = nullptr;  // release captured state outside the lock
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t idle_ = 0;
};

// Made on first use and never destroyed: detached workers may still be running at exit.
GrowingPool& pool() {
  static GrowingPool* instance = new GrowingPool();
  return *instance;
}

}  // namespace

void spawn_async(std::function<void()> task) {
  pool().spawn(std::move(task));
}

}  // namespace orvane
