#pragma once
// Result<T>: a value, or the failing Status that says why there is none. Plain value; any
// thread.
//
// Invariant: ok() exactly when a value is held. A default-constructed Result, or one made from
// Status::ok() without a value, is a failure with no reason.
#include <optional>
#include <string>
#include <utility>

#include "src/base/status.h"

namespace orvane {

template <class T>
class Result {
 public:
  Result() = default;
  Result(T value) : value_(std::move(value)), status_(Status::ok()) {}
  Result(Status failure) : status_(failure.is_ok() ? Status() : std::move(failure)) {}

  static Result success(T value = T()) { return Result(std::move(value)); }
  static Result failure(Status status) { return Result(std::move(status)); }
  static Result failure(StatusCode code) { return Result(Status::failure(code)); }
  static Result failure(std::string text) { return Result(Status::failure(std::move(text))); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  T& operator*() & { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }

  const Status& status() const { return status_; }
  // The failure's text; empty when ok().
  std::string error() const { return status_.text(); }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace orvane
