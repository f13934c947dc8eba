/*
 * Maps failure codes to texts and back through one table, built from the same list as the
 * StatusCode enum. Both lookups scan it in order, so the first match wins.
 */
#include "src/base/status.h"

#include <array>
#include <utility>

namespace orvane {
namespace {

struct TableEntry {
  StatusCode code;
  std::string_view text;
};

constexpr std::array kTable{
#define ORVANE_FAILURE(code, text, ...) TableEntry{StatusCode::code, text},
#include "src/base/failure_texts.def"
#undef ORVANE_FAILURE
};

}  // namespace

Status Status::failure(std::string text) {
  // A known text is stored as its code with an empty detail; text() finds the words again in the
  // table.
  if (const std::optional<StatusCode> code = failure_code(text)) return Status(*code, {});
  return Status(StatusCode::other, std::move(text));
}

std::string Status::text() const {
  if (code_ == StatusCode::ok || code_ == StatusCode::other) return detail_;
  return std::string(failure_text(code_));
}

std::string_view failure_text(StatusCode code) {
  for (const TableEntry& entry : kTable)
    if (entry.code == code) return entry.text;
  return {};
}

std::optional<StatusCode> failure_code(std::string_view text) {
  for (const TableEntry& entry : kTable)
    if (entry.text == text) return entry.code;
  return std::nullopt;
}

}  // namespace orvane
