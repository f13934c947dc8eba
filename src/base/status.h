#pragma once
// Status: whether an operation worked and, when it did not, why. Every layer of the host
// returns one (or a Result<T>, src/base/result.h) instead of throwing across a boundary, and
// the bridge sends a failure's text() to the page as the rejection. Plain values; any thread.
//
// Invariant: only Status::ok() is a success. A default-constructed Status is a failure with no
// reason, so a status that was never set never reads as success.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

enum class StatusCode : std::uint8_t {
  ok,
#define ORVANE_FAILURE(code, ...) code,
#include "src/base/failure_texts.def"
#undef ORVANE_FAILURE
  // A failure outside the table: its detail is its whole text.
  other,
};

class Status {
 public:
  Status() = default;

  static Status ok() { return Status(StatusCode::ok, {}); }
  // A failure of the table; `detail` is for logs and tests and is never sent.
  static Status failure(StatusCode code, std::string detail = {}) {
    return Status(code == StatusCode::ok ? StatusCode::other : code, std::move(detail));
  }
  // A failure with its own text; a text of the table gets its code.
  static Status failure(std::string text);

  bool is_ok() const { return code_ == StatusCode::ok; }
  StatusCode code() const { return code_; }
  const std::string& detail() const { return detail_; }
  // What the page receives: the table's text for a code of it, else the detail.
  std::string text() const;

 private:
  Status(StatusCode code, std::string detail) : code_(code), detail_(std::move(detail)) {}

  StatusCode code_ = StatusCode::other;
  std::string detail_;
};

// The table's text of `code`; empty for ok and other.
std::string_view failure_text(StatusCode code);
// The code whose table text is `text`, if any.
std::optional<StatusCode> failure_code(std::string_view text);

}  // namespace orvane
