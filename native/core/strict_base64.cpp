#include "native/core/strict_base64.h"

#include <array>
#include <bit>
#include <cstring>

namespace orvane {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each alphabet character; -1 for every other byte, "=" included.
constexpr std::array<int8_t, 256> kSextets = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}();

int sextet(char c) {
  return kSextets[static_cast<unsigned char>(c)];
}

// The two characters of every 12-bit value: three bytes take two lookups instead of four.
constexpr std::array<std::array<char, 2>, 4096> kPairs = [] {
  std::array<std::array<char, 2>, 4096> table{};
  for (int i = 0; i < 4096; ++i) table[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return table;
}();

// Each character's sextet already in its place in a group of 24 bits; a byte outside the
// alphabet sets the bits above the group, so one test over the four characters finds it.
constexpr uint32_t kNotAlphabet = 0xFF000000u;
template <int Shift>
constexpr std::array<uint32_t, 256> kPlaced = [] {
  std::array<uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = kSextets[c] < 0 ? kNotAlphabet : static_cast<uint32_t>(kSextets[c]) << Shift;
  return table;
}();

// Between memory order and a word whose first byte is its highest.
uint64_t big_endian(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

uint32_t group(const char* at) {
  const auto* u = reinterpret_cast<const unsigned char*>(at);
  return kPlaced<18>[u[0]] | kPlaced<12>[u[1]] | kPlaced<6>[u[2]] | kPlaced<0>[u[3]];
}

}  // namespace

void base64_append(std::string& out, const uint8_t* data, size_t size) {
  const size_t start = out.size();
  out.resize(start + (size + 2) / 3 * 4);
  char* at = out.data() + start;
  size_t i = 0;
  // Six bytes at a time while eight can be read, then three at a time.
  for (; i + 8 <= size; i += 6) {
    uint64_t word = 0;
    std::memcpy(&word, data + i, 8);
    word = big_endian(word);
    std::memcpy(at, kPairs[(word >> 52) & 0xFFF].data(), 2);
    std::memcpy(at + 2, kPairs[(word >> 40) & 0xFFF].data(), 2);
    std::memcpy(at + 4, kPairs[(word >> 28) & 0xFFF].data(), 2);
    std::memcpy(at + 6, kPairs[(word >> 16) & 0xFFF].data(), 2);
    at += 8;
  }
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    std::memcpy(at, kPairs[v >> 12].data(), 2);
    std::memcpy(at + 2, kPairs[v & 0xFFF].data(), 2);
    at += 4;
  }
  if (size - i == 1) {
    const uint32_t v = uint32_t{data[i]} << 16;
    at[0] = kAlphabet[v >> 18];
    at[1] = kAlphabet[(v >> 12) & 63];
    at[2] = '=';
    at[3] = '=';
  } else if (size - i == 2) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    at[0] = kAlphabet[v >> 18];
    at[1] = kAlphabet[(v >> 12) & 63];
    at[2] = kAlphabet[(v >> 6) & 63];
    at[3] = '=';
  }
}

std::string base64_encode(const uint8_t* data, size_t size) {
  std::string out;
  base64_append(out, data, size);
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode_strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::vector<uint8_t>();
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<uint8_t> out(text.size() / 4 * 3 - padding);
  uint8_t* at = out.data();
  // Every group but the last has four alphabet characters ("=" reads as -1 and fails there).
  const size_t full = text.size() - 4;
  size_t i = 0;
  // Two groups make six bytes, stored at once.
  for (; i + 8 <= full; i += 8) {
    const uint32_t first = group(text.data() + i), second = group(text.data() + i + 4);
    if ((first | second) & kNotAlphabet) return std::nullopt;
    const uint64_t word = big_endian((uint64_t{first} << 40) | (uint64_t{second} << 16));
    std::memcpy(at, &word, 6);
    at += 6;
  }
  for (; i < full; i += 4) {
    const uint32_t v = group(text.data() + i);
    if (v & kNotAlphabet) return std::nullopt;
    at[0] = static_cast<uint8_t>(v >> 16);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v);
    at += 3;
  }
  const size_t data_chars = 4 - padding;
  uint32_t v = 0;
  for (size_t j = 0; j < 4; ++j) {
    int s = 0;
    if (j < data_chars) {
      s = sextet(text[full + j]);
      if (s < 0) return std::nullopt;
    }
    v = (v << 6) | static_cast<uint32_t>(s);
  }
  // The unused trailing bits must be zero, so each byte string has one text only.
  if (padding == 2 && (v & 0xFFFF)) return std::nullopt;
  if (padding == 1 && (v & 0xFF)) return std::nullopt;
  at[0] = static_cast<uint8_t>(v >> 16);
  if (padding < 2) at[1] = static_cast<uint8_t>(v >> 8);
  if (padding < 1) at[2] = static_cast<uint8_t>(v);
  return out;
}

}  // namespace orvane
