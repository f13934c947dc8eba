#pragma once
// A JSON reader that rejects what the plain reader lets through: an object that names a key
// twice (the plain reader silently keeps the last one), and anything after the value but white
// space (the plain reader stops at a NUL byte as if the text ended there). Nesting deeper than
// `max_depth` arrays and objects is rejected before parsing starts. Any thread.
#include <cstddef>
#include <optional>
#include <string_view>

#include "src/host_base/command_result.h"

namespace orvane {
std::optional<Json> parse_json_rejecting_duplicates(std::string_view text, std::size_t max_depth);
}
