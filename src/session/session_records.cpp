/*
 * Converts between JSON text and the session's records while leaving few copies of the tokens in
 * memory. Parsing goes through a temporary document that a WipeJson guard zeroes on every return,
 * and the fields are copied straight into the result. Writing skips the JSON library: each body is
 * appended by hand to a string reserved for its worst case. The strings handed back still hold
 * secrets, and wiping them is left to the caller.
 */
#include "src/session/session_records.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <utility>

#include "src/session/secret_text.h"

namespace orvane {
namespace {

using PlainJson = nlohmann::json;

// Zeroes every string held in a parsed document (tokens live in them until it is released).
void wipe_json(PlainJson& value) {
  if (value.is_string()) {
    wipe_string(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    for (auto& child : value) wipe_json(child);
    if (value.is_object()) {
      // Keys are not secret, but a hostile answer could put a token there: wipe them too.
      for (auto it = value.begin(); it != value.end(); ++it) {
        std::string& key = const_cast<std::string&>(it.key());
        // The key is zeroed in place behind the map's back, which breaks its ordering, so the
        // document must not be searched afterwards, only destroyed.
        OPENSSL_cleanse(key.data(), key.capacity());
      }
    }
  }
}

// Must be declared after the document it refers to: locals are destroyed in reverse order, so the
// wipe runs while the document still exists.
struct WipeJson {
  PlainJson& value;
  ~WipeJson() { wipe_json(value); }
};

// Copies a string field into `out` without a temporary.
void copy_string(const PlainJson& value, std::string& out) {
  const auto& text = value.get_ref<const std::string&>();
  out.reserve(text.size());
  out.assign(text);
}

// An optional string field: absent or null → none; another type → false.
bool read_optional(const PlainJson& object, const char* name, std::optional<std::string>& out) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out.emplace();
  copy_string(*it, *out);
  return true;
}

// Malformed text raises no exception but gives a discarded value, which fails the is_object()
// check in both parsers.
PlainJson parse_quietly(std::string_view text) {
  return PlainJson::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

size_t json_string_size_bound(std::string_view text) {
  return text.size() * 6 + 2;
}

}  // namespace

// Optional fields that are absent are skipped; those present are emptied but stay engaged.
void wipe(SessionReply& reply) {
  wipe_string(reply.access_token);
  for (auto* field : {&reply.refresh_token, &reply.device_id, &reply.account}) {
    if (*field) wipe_string(**field);
  }
}

void wipe(Stored& stored) {
  wipe_string(stored.refresh_token);
  wipe_string(stored.device_id);
  wipe_string(stored.account);
}

std::optional<SessionReply> parse_session_reply(std::string_view body) {
  PlainJson doc = parse_quietly(body);
  WipeJson wipe_doc{doc};
  if (!doc.is_object()) return std::nullopt;
  const auto token = doc.find("access_token");
  const auto expires = doc.find("expires_in");
  if (token == doc.end() || !token->is_string()) return std::nullopt;
  // Only a non-negative integer passes: 3600 is accepted, while -1, 3600.0 and "3600" reject the
  // whole reply.
  if (expires == doc.end() || !expires->is_number_unsigned()) return std::nullopt;
  std::optional<SessionReply> reply(std::in_place);
  copy_string(*token, reply->access_token);
  reply->expires_in = expires->get<uint64_t>();
  if (!read_optional(doc, "refresh_token", reply->refresh_token) ||
      !read_optional(doc, "device_id", reply->device_id) ||
      !read_optional(doc, "account", reply->account)) {
    // The access token, and perhaps some optional fields, have already been copied by now, so a
    // field of the wrong type must wipe them before the reply is dropped.
    wipe(*reply);
    return std::nullopt;
  }
  return reply;
}

// Appends straight to `out`, so no escaped copy of a secret exists elsewhere; the caller must have
// reserved enough room, or growth would leave an unwiped buffer behind. Bytes from 0x80 up pass
// through unchanged, so the result is valid JSON only when `text` is valid UTF-8.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  // Unsigned, so that bytes from 0x80 up do not turn negative and fall under the 0x20 test below.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      default:
        if (c < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

std::string serialize_stored(const Stored& stored) {
  std::string out;
  // Reserved up front so the buffer never moves (a move would leave an unwiped copy).
  out.reserve(64 + json_string_size_bound(stored.refresh_token) +
              json_string_size_bound(stored.device_id) + json_string_size_bound(stored.account));
  out.append("{\"refresh_token\":");
  append_json_string(out, stored.refresh_token);
  out.append(",\"device_id\":");
  append_json_string(out, stored.device_id);
  out.append(",\"account\":");
  append_json_string(out, stored.account);
  out.push_back('}');
  return out;
}

// Stricter than parse_session_reply: all three fields must be present as strings, and null is
// refused. An empty string is accepted, and unknown fields are ignored.
std::optional<Stored> parse_stored(std::string_view bytes) {
  PlainJson doc = parse_quietly(bytes);
  WipeJson wipe_doc{doc};
  if (!doc.is_object()) return std::nullopt;
  std::optional<Stored> stored(std::in_place);
  const std::pair<const char*, std::string*> fields[] = {{"refresh_token", &stored->refresh_token},
                                                         {"device_id", &stored->device_id},
                                                         {"account", &stored->account}};
  for (const auto& [name, out] : fields) {
    const auto it = doc.find(name);
    if (it == doc.end() || !it->is_string()) {
      // Fields earlier in the table may already be filled, the refresh token first of all.
      wipe(*stored);
      return std::nullopt;
    }
    copy_string(*it, *out);
  }
  return stored;
}

std::string exchange_body(std::string_view code, std::string_view verifier) {
  std::string out;
  // The fixed text takes 38 characters, so 64 leaves room to spare and the buffer holding the code
  // and verifier never has to grow.
  out.reserve(64 + json_string_size_bound(code) + json_string_size_bound(verifier));
  out.append("{\"code\":");
  append_json_string(out, code);
  out.append(",\"verifier\":");
  append_json_string(out, verifier);
  out.append(",\"name\":\"Mac app\"}");
  return out;
}

std::string refresh_body(std::string_view refresh_token) {
  std::string out;
  // Here the fixed text is 18 characters, within the 32 reserved.
  out.reserve(32 + json_string_size_bound(refresh_token));
  out.append("{\"refresh_token\":");
  append_json_string(out, refresh_token);
  out.push_back('}');
  return out;
}

}  // namespace orvane
