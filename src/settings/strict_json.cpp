#include "src/settings/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace orvane {

std::optional<Json> parse_json_rejecting_duplicates(std::string_view text) {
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
