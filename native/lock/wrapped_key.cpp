/*
 * Cuts a blob into pointers without copying, so the parts are valid only as long as the caller's
 * buffer.
 */
#include "native/lock/wrapped_key.h"

namespace orvane {

std::optional<WrappedKeyParts> split_wrapped_key(const uint8_t* blob, size_t size) {
  if (!blob || size < kWrappedMinimumSize) return std::nullopt;
  const uint64_t l = (uint64_t{blob[0]} << 24) | (uint64_t{blob[1]} << 16) |
                     (uint64_t{blob[2]} << 8) | uint64_t{blob[3]};
  // 69 is 4 length bytes plus the 65-byte public key: l = 100 with size 229 leaves a 60-byte box.
  if (l == 0 || l + 69 >= uint64_t{size}) return std::nullopt;
  WrappedKeyParts parts;
  parts.enclave_key = blob + 4;
  parts.enclave_key_size = static_cast<size_t>(l);
  parts.public_key = blob + 4 + l;
  parts.box = blob + 69 + l;
  parts.box_size = size - 69 - static_cast<size_t>(l);
  return parts;
}

}  // namespace orvane
