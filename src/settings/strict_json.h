#pragma once
// A JSON reader that rejects what the plain reader lets through: an object that names a key
// twice (the plain reader silently keeps the last one). Trailing text other than white space
// is rejected too. Any thread.
#include <optional>
#include <string_view>

#include "src/lib/command_result.h"

namespace orvane {
std::optional<Json> parse_json_rejecting_duplicates(std::string_view text);
}
