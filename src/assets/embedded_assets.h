#pragma once
// The web client as it is linked into the executable: one Brotli-compressed entry per file of
// web-dist/, sorted by path (the table is generated at build time by cmake/assets.cmake), and
// the script hashes of its .js/.mjs files. Read-only; any thread.
#include <cstddef>
#include <span>
#include <string_view>

namespace orvane {

struct EmbeddedAsset {
  std::string_view path;  // begins with "/"
  const unsigned char* compressed;
  std::size_t compressed_size;
};

std::span<const EmbeddedAsset> embedded_assets();
// "sha256-<base64 digest>" of every embedded script, in path order.
std::span<const std::string_view> embedded_script_hashes();

}  // namespace orvane
