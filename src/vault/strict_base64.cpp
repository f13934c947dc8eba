/*
 * Turns bytes into padded base64 text and back, with a decoder that accepts only the spelling the
 * encoder would produce. Both directions pack three bytes, or four characters, into the low 24
 * bits of a uint32_t. Decoding stops with nullopt at the first fault, so a caller gets the whole
 * result or none, and empty input gives empty output both ways.
 */
#include "src/vault/strict_base64.h"

namespace orvane {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(const uint8_t* data, size_t size) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (size - i == 1) {
    uint32_t v = uint32_t{data[i]} << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode_strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  // The length is a nonzero multiple of 4 here, so size() - 2 stays in range. An '=' in any other
  // place reaches sextet and is refused.
  if (!text.empty() && text.back() == '=') padding = (text[text.size() - 2] == '=') ? 2 : 1;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const size_t data_chars = last ? 4 - padding : 4;
    uint32_t v = 0;
    for (size_t j = 0; j < 4; ++j) {
      int s = 0;
      if (j < data_chars) {
        s = sextet(text[i + j]);
        if (s < 0) return std::nullopt;
      }
      v = (v << 6) | static_cast<uint32_t>(s);
    }
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (data_chars == 2) {
      // "Zg==" gives v = 0x660000 and the byte 0x66; "Zh==" gives 0x661000, which would be a
      // second spelling of the same byte.
      if (v & 0xFFFF) return std::nullopt;  // trailing bits must be zero
      continue;
    }
    out.push_back(static_cast<uint8_t>(v >> 8));
    if (data_chars == 3) {
      if (v & 0xFF) return std::nullopt;
      continue;
    }
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

}  // namespace orvane
