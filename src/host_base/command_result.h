#pragma once
// The answer of one command body: a JSON value on success, or a failing Status whose text the
// page receives as the bare rejection text. Bodies are free functions returning this; the
// dispatcher turns it into exactly one reply.
#include <nlohmann/json.hpp>

#include "src/base/result.h"

namespace orvane {

// Ordered, so objects keep the member order their record gives.
using Json = nlohmann::ordered_json;

// success() is null for commands without a result.
using CommandResult = Result<Json>;

}  // namespace orvane
