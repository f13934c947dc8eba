#pragma once
// Access tokens, status and sign-out of the device session. The command functions run on a
// worker thread (session_status on the main thread) and block there; see session_context.h for
// the locks and their order.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "src/host_base/command_result.h"
#include "src/session/session_context.h"
#include "src/session/session_records.h"

namespace orvane {

inline constexpr std::chrono::seconds kShortestKeptLifetime{60};
inline constexpr std::chrono::seconds kLongestKeptLifetime{3600};
inline constexpr std::chrono::seconds kRenewalMargin{120};

// Replaces the cache with (token, now + expires_in clamped to 60..3600 s).
void cache_access_token(SessionContext& ctx, const std::string& token, uint64_t expires_in);
// The same, but only while `generation` is still the session's generation; false when dropped.
bool cache_access_token_if_current(SessionContext& ctx, uint64_t generation,
                                   const std::string& token, uint64_t expires_in);
// The "device-session" record; nothing when absent, unreadable or the store fails.
std::optional<Stored> load_stored_session(SessionContext& ctx);
// {"signedIn", "account"}: reads the secret store every time.
Json current_session(SessionContext& ctx);
// Deletes the item (result ignored), bumps the generation, then empties the cache.
void clear_session(SessionContext& ctx);
// Writes a new "device-session" item and bumps the generation: the new generation, or
// keychain_write_failed (nothing changed).
Result<uint64_t> store_session(SessionContext& ctx, const std::string& stored_json);

CommandResult session_access_token(SessionContext& ctx, bool force);
CommandResult session_status(SessionContext& ctx);
CommandResult session_sign_out(SessionContext& ctx);

}  // namespace orvane
