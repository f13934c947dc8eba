#pragma once
// The answer of one command body: a JSON value on success, or a failing Status whose text the
// page receives as the bare rejection text. Bodies are free functions returning this, declared
// by their concern (src/vault/vault_commands.h, src/session/session_commands.h, ...), arguments
// already parsed in the order the command table extracts them. Sync bodies run on the main
// thread and must not wait for anything that needs it; async bodies run on a worker of the async
// runtime and may block there. Every body answers by returning; the dispatcher turns that into
// exactly one reply.
#include <nlohmann/json.hpp>

#include "src/base/result.h"

namespace orvane {

// Ordered, so objects keep the member order their record gives.
using Json = nlohmann::ordered_json;

// success() is null for commands without a result.
using CommandResult = Result<Json>;

}  // namespace orvane
