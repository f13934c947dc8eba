/*
 * Produces the script that gives the page its command bridge, and decides whether a message coming
 * back through it is accepted. invoke_key makes one random key per process, bridge_script writes
 * it into the script as a quoted literal, and the bridge attaches it to each call.
 * page_message_accepted then compares that key with the expected one and also checks which view
 * and page the message came from.
 */
#include "src/lib/bridge_script.h"

#include "src/lib/link_policy.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace orvane {

// Turns each 4 bytes, read as one big-endian number, into 5 base-85 digits, so 16 bytes give 20
// characters. The bytes 0, 0, 1, 0 make 256, which is 3 * 85 + 1, and give "00031". A tail of
// fewer than 4 bytes is left out, so callers should pass a multiple of 4.
std::string z85_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::string out;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t value = 0;
    for (std::size_t j = 0; j < 4; ++j)
      value = value * 256 + static_cast<unsigned char>(bytes[i + j]);
    char group[5];
    // Division yields the lowest digit first, so the group is filled from its end. Five digits are
    // enough because 85^5 is greater than 2^32.
    for (int j = 4; j >= 0; --j) {
      group[j] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

const std::string& invoke_key() {
  static const std::string key = [] {
    std::array<char, 16> raw{};
    // Without entropy the key stays empty for the life of the process, and page_message_accepted
    // then refuses every message.
    if (getentropy(raw.data(), raw.size()) != 0) return std::string();
    std::string text = z85_encode(std::string_view(raw.data(), raw.size()));
    OPENSSL_cleanse(raw.data(), raw.size());
    return text;
  }();
  return key;
}

namespace {

// A JS string literal for any text: JSON escaping, with the two line separators JSON leaves
// raw escaped as well.
std::string js_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // Read as unsigned so that UTF-8 bytes from 0x80 up don't look like control characters; they
  // pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == '<' || c == '>') {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  // U+2028 and U+2029 (E2 80 A8 / E2 80 A9).
  for (std::size_t at; (at = out.find("\xE2\x80\xA8")) != std::string::npos;)
    out.replace(at, 3, "\\u2028");
  for (std::size_t at; (at = out.find("\xE2\x80\xA9")) != std::string::npos;)
    out.replace(at, 3, "\\u2029");
  return out + "\"";
}

}  // namespace

std::string bridge_script(std::string_view key, std::string_view service_base,
                          std::string_view site_base) {
  // Everything the bridge uses is taken before any page script runs, so a page that later
  // replaces webkit.messageHandlers or postMessage never sees the key.
  std::string script = R"JS((() => {
  'use strict';
  if (window.top !== window) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.orvane;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const key = @KEY@;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const BufferType = ArrayBuffer;
  const toList = Array.from;
  const parse = JSON.parse;
  // Typed arrays would arrive as plain objects, so raw bytes travel as a list of numbers.
  const message = (cmd, args) => {
    if (args instanceof BufferType) return { cmd, bytes: toList(new Bytes(args)), key };
    if (isView(args)) return { cmd, bytes: toList(new Bytes(args.buffer, args.byteOffset, args.byteLength)), key };
    return { cmd, args, key };
  };
  const invoke = (cmd, args) => post(message(cmd, args)).then(
    (text) => {
      const answer = typeof text === 'string' ? parse(text) : null;
      if (answer && answer.ok === true) return answer.value;
      throw answer && typeof answer.error === 'string' ? answer.error : 'invalid answer';
    },
    (failure) => {
      throw typeof failure === 'string' ? failure : String(failure && failure.message || failure);
    });
  Object.defineProperty(window, '__ORVANE_BRIDGE__', {
    value: Object.freeze({ invoke, serviceBase: @SERVICE@, siteBase: @SITE@ }),
    enumerable: false, configurable: false, writable: false,
  });
})();
)JS";
  // Each mark must be in the template, since replace throws when find returns npos. The values
  // bring their own quotes, so the marks stand unquoted.
  auto put = [&script](std::string_view mark, const std::string& value) {
    script.replace(script.find(mark), mark.size(), value);
  };
  put("@KEY@", js_string(key));
  put("@SERVICE@", js_string(service_base));
  put("@SITE@", js_string(site_base));
  return script;
}

bool page_message_accepted(const PageMessageOrigin& origin, std::string_view expected_key) {
  // An empty expected key has to be refused here, because an empty key from the page would
  // otherwise compare as equal.
  if (expected_key.empty() || !origin.key || !origin.from_main_view) return false;
  const std::string& key = *origin.key;
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must match first.
  // Its running time doesn't depend on where the keys differ.
  if (key.size() != expected_key.size()) return false;
  if (CRYPTO_memcmp(key.data(), expected_key.data(), key.size()) != 0) return false;
  return is_app_url(origin.page_uri);
}

}  // namespace orvane
