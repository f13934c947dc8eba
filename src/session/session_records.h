#pragma once
// The device session's records: the service's `SessionReply`, the stored record `Stored` (the
// "device-session" item) and the JSON request bodies. Pure functions, any thread. Parsing and
// serialising never leave a copy of a token behind: every intermediate buffer is wiped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The answer of the code exchange and of the refresh; unknown fields are ignored.
struct SessionReply {
  std::string access_token;
  uint64_t expires_in = 0;
  std::optional<std::string> refresh_token;  // absent or null: none
  std::optional<std::string> device_id;
  std::optional<std::string> account;
};

// The device session as kept in the secret store.
struct Stored {
  std::string refresh_token;
  std::string device_id;  // empty when the service gave none
  std::string account;    // empty when the service gave none
};

void wipe(SessionReply& reply);
void wipe(Stored& stored);

// Nothing when the body is not JSON, lacks `access_token` or `expires_in`, or a field has the
// wrong type.
std::optional<SessionReply> parse_session_reply(std::string_view body);

// {"refresh_token":..,"device_id":..,"account":..} in that order.
std::string serialize_stored(const Stored& stored);
// Nothing unless the bytes are a JSON object with the three string fields (others ignored).
std::optional<Stored> parse_stored(std::string_view bytes);

// Appends `text` as a JSON string literal (quotes included).
void append_json_string(std::string& out, std::string_view text);

// The code exchange's body {"code","verifier","name":"Mac app"}.
std::string exchange_body(std::string_view code, std::string_view verifier);
// The refresh and sign-out body {"refresh_token"}.
std::string refresh_body(std::string_view refresh_token);

}  // namespace orvane
