/*
 * Extracts the sign-in code from a callback URL, and only when the scheme, host and state are the
 * expected ones. callback_code first checks the bytes as UTF-8, then has split_url separate
 * scheme, host and query, and decodes each query piece with form_decode_into. The decoded pieces
 * are wiped on every return, and buffers are reserved ahead so that growing strings leave no stray
 * copies. Any failed check gives none, without saying which.
 */
#include "src/session/callback_url.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "src/session/secret_text.h"

namespace orvane {
namespace {

bool is_alpha(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Gives -1 for a character that is not a hex digit, which form_decode_into relies on to recognise
// a broken escape.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Host without port; nothing when the port is not all digits or a bracketed host is unclosed.
std::optional<std::string_view> host_of(std::string_view authority) {
  // Searches from the end, so everything up to the last "@" is dropped: "a@b@host:80" gives
  // "host".
  const size_t at = authority.rfind('@');
  std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  std::string_view host = host_port;
  std::string_view port;
  if (!host_port.empty() && host_port.front() == '[') {
    const size_t close = host_port.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // The brackets stay in the host, and colons inside them are not taken for the port: "[::1]:80"
    // gives "[::1]".
    host = host_port.substr(0, close + 1);
    std::string_view rest = host_port.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else if (const size_t colon = host_port.find(':'); colon != std::string_view::npos) {
    host = host_port.substr(0, colon);
    port = host_port.substr(colon + 1);
  }
  // An empty port passes, so "host:" gives "host".
  for (char c : port) {
    if (!is_digit(c)) return std::nullopt;
  }
  return host;
}

}  // namespace

std::optional<UrlParts> split_url(std::string_view url) {
  // Read as unsigned, because bytes from 0x80 up could be negative as plain char and be refused as
  // control characters.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return std::nullopt;
  UrlParts parts;
  for (char c : url.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    // Lowercasing makes the later scheme comparison ignore case. The host is kept as written, so
    // its comparison is exact.
    parts.scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  std::string_view rest = url.substr(colon + 1);
  // The fragment is cut off first, so a "?" after "#" does not start a query.
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos)
    rest = rest.substr(0, hash);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t end = rest.find_first_of("/?");
    const auto host = host_of(rest.substr(0, end));
    if (!host) return std::nullopt;
    parts.host = *host;
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  }
  if (const size_t question = rest.find('?'); question != std::string_view::npos) {
    parts.query = rest.substr(question + 1);
  }
  return parts;
}

// Appends the decoded text. Decoding never lengthens it, so the reserve covers the whole result.
// "a+b%4D" gives "a bM", as 4 * 16 + 13 is 77, and an incomplete escape such as "%4" is copied
// unchanged.
void form_decode_into(std::string_view text, std::string& out) {
  out.reserve(out.size() + text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
}

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII, most of any text, are passed eight bytes at a time.
    if (uint64_t word = 0; i + 8 <= bytes.size()) {
      std::memcpy(&word, bytes.data() + i, 8);
      // Tests the top bit of all eight bytes at once, which works in either byte order. If one is
      // set, the loop goes on byte by byte.
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = bytes[i];
    size_t extra = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      // `min` is the smallest code point that needs this length. It exposes overlong forms: C0 80
      // decodes to 0, below 0x80, and is refused.
      extra = 1, min = 0x80, code = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2, min = 0x800, code = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte, so a sequence cut short by the end of
    // the text is refused before it is read.
    if (i + extra >= bytes.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xc0) != 0x80) return false;
      // Each following byte adds six bits: E2 82 AC goes from 2 to 130 to 8364, which is U+20AC.
      code = (code << 6) | (next & 0x3f);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += extra + 1;
  }
  return true;
}

std::optional<std::string> callback_code(std::string_view callback,
                                         std::string_view expected_state) {
  if (!is_valid_utf8(callback)) return std::nullopt;
  const auto parts = split_url(callback);
  if (!parts || parts->scheme != kCallbackScheme || parts->host != kCallbackHost)
    return std::nullopt;

  // Every decoded piece may hold the code, so all of them are wiped on the way out.
  std::vector<std::pair<std::string, std::string>> pairs;
  // Declared after `pairs`, so it is destroyed first, while the strings it wipes still exist.
  struct WipePairs {
    std::vector<std::pair<std::string, std::string>>& pairs;
    ~WipePairs() {
      for (auto& [name, value] : pairs) {
        wipe_string(name);
        wipe_string(value);
      }
    }
  } wipe_pairs{pairs};

  std::string_view query = parts->query;
  const std::pair<std::string, std::string>* state = nullptr;
  const std::pair<std::string, std::string>* code = nullptr;
  // Counts one piece more than there are separators. Empty pieces are skipped later, so this is an
  // upper bound.
  size_t piece_count = 1;
  for (char c : query) piece_count += c == '&';
  pairs.reserve(piece_count);  // no reallocation: the pointers below stay valid
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (piece.empty()) continue;
    const size_t eq = piece.find('=');
    const std::string_view name = piece.substr(0, eq);
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
    // Decoded straight into the kept pair, so no temporary copy of the code is left behind.
    auto& pair = pairs.emplace_back();
    form_decode_into(name, pair.first);
    form_decode_into(value, pair.second);
    // Names are compared after decoding, and a repeated name overwrites the pointer, so the last
    // "state" and the last "code" count.
    if (pairs.back().first == "state") state = &pairs.back();
    if (pairs.back().first == "code") code = &pairs.back();
  }
  if (!state || !code || state->second != expected_state) return std::nullopt;
  const std::string& found = code->second;
  // The accepted length is 4 to 99 bytes, prefix included.
  if (found.size() < 4 || found.size() >= 100 || !found.starts_with("mc1_")) return std::nullopt;
  std::optional<std::string> out(std::in_place);
  // Reserved in full before the append, so the code is written once into its final buffer.
  out->reserve(found.size());
  out->append(found);
  return out;
}

}  // namespace orvane
