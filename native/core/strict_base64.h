#pragma once
// Standard Base64 ("+" and "/", "=" padding). Decoding is strict: the length must be a multiple
// of four, padding only at the end and only as much as needed, and the unused trailing bits of
// the last character must be zero, so every byte string has exactly one accepted text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

std::string base64_encode(const uint8_t* data, size_t size);
// Appends the text to `out`, so a caller that builds a longer text copies it only once.
void base64_append(std::string& out, const uint8_t* data, size_t size);
std::optional<std::vector<uint8_t>> base64_decode_strict(std::string_view text);

}  // namespace orvane
