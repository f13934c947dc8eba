#include "src/settings/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Counts open arrays and objects outside strings. The text need not be valid JSON: the parser
// judges that afterwards, this only keeps it from seeing more nesting than `limit`.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::optional<Json> parse_json_rejecting_duplicates(std::string_view text, std::size_t max_depth) {
  // No JSON text holds a raw NUL, not even inside a string.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  if (nests_deeper_than(text, max_depth)) return std::nullopt;
  // One key set per open object; a key seen twice in the same object fails the whole text.
  std::vector<std::set<std::string>> open_objects;
  bool duplicate = false;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second)
          duplicate = true;
        break;
      default:
        break;
    }
    return true;
  };
  Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (duplicate || value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace orvane
