#pragma once
// A one-shot channel: one value from one sender to one receiver, on any threads. Dropping the
// sender without a send closes the channel; a send after the receiver has gone is dropped.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvane {

template <class T>
class OneShotSender;
template <class T>
class OneShotReceiver;

namespace one_shot_detail {
template <class T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;
  bool closed = false;  // sender gone without a value
  bool receiver_gone = false;
};
}  // namespace one_shot_detail

template <class T>
class OneShotSender {
 public:
  OneShotSender(OneShotSender&& other) noexcept : shared_(std::move(other.shared_)) {}
  OneShotSender& operator=(OneShotSender&&) = delete;
  OneShotSender(const OneShotSender&) = delete;
  ~OneShotSender() {
    if (!shared_) return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (!shared_->value) shared_->closed = true;
    shared_->ready.notify_all();
  }

  // False when the receiver has already gone; the value is dropped then. Consumes the sender.
  bool send(T value) {
    auto shared = std::move(shared_);
    if (!shared) return false;
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->receiver_gone) return false;
    shared->value = std::move(value);
    shared->ready.notify_all();
    return true;
  }

 private:
  template <class U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> make_one_shot();
  explicit OneShotSender(std::shared_ptr<one_shot_detail::Shared<T>> s) : shared_(std::move(s)) {}
  std::shared_ptr<one_shot_detail::Shared<T>> shared_;
};

template <class T>
class OneShotReceiver {
 public:
  OneShotReceiver(OneShotReceiver&& other) noexcept : shared_(std::move(other.shared_)) {}
  OneShotReceiver& operator=(OneShotReceiver&&) = delete;
  OneShotReceiver(const OneShotReceiver&) = delete;
  ~OneShotReceiver() {
    if (!shared_) return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->receiver_gone = true;
  }

  // The value, or none when the sender went away without sending.
  std::optional<T> wait() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->ready.wait(lock, [this] { return shared_->value || shared_->closed; });
    return take(lock);
  }

  // Like wait, but also none when `timeout` passes first.
  template <class Rep, class Period>
  std::optional<T> wait_for(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->ready.wait_for(lock, timeout, [this] { return shared_->value || shared_->closed; });
    return take(lock);
  }

 private:
  template <class U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> make_one_shot();
  explicit OneShotReceiver(std::shared_ptr<one_shot_detail::Shared<T>> s) : shared_(std::move(s)) {}

  std::optional<T> take(std::unique_lock<std::mutex>&) {
    std::optional<T> out = std::move(shared_->value);
    shared_->value.reset();
    if (out) shared_->closed = true;  // a one-shot value is taken once
    return out;
  }

  std::shared_ptr<one_shot_detail::Shared<T>> shared_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot() {
  auto shared = std::make_shared<one_shot_detail::Shared<T>>();
  return {OneShotSender<T>(shared), OneShotReceiver<T>(shared)};
}

}  // namespace orvane
