/*
 * Maps request paths to entries of the embedded asset table and unpacks their Brotli data into
 * memory mapped straight from the system. resolve_asset() tries its fallbacks through
 * find_asset(), a binary search, and the content type follows from the extension of the path.
 * decompress_asset() drives a decoder whose allocations go through map_block() and unmap_block(),
 * and gathers the output in a MappedBytes, which owns its mapping and can be moved but not copied.
 */
#include "src/core/asset_lookup.h"

#include <brotli/decode.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace orvane {
namespace {

// Only the last segment counts, so "/v1.2/app" has no extension. A leading dot does not start one
// either: "/.name" gives an empty result, as does a name ending in a dot.
std::string_view extension_of(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

// ".." or "." segments never name an asset; refusing them keeps the lookup a plain table hit.
bool has_dot_segment(std::string_view path) {
  size_t start = 0;
  // The bound is inclusive so that the empty segment after a trailing slash is visited too; the
  // step past the last segment then makes start size + 1 and ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto seg = path.substr(start, end - start);
    if (seg == "." || seg == "..") return true;
    start = end + 1;
  }
  return false;
}

// Brotli's own buffers (its window alone is up to 16 MiB) come from pages of their own too, so
// the worker's allocator keeps none of them either. Each block starts with its mapped length.
constexpr std::size_t kBlockHeader = 16;

void* map_block(void*, std::size_t size) {
  // The mapping begins on a page boundary, so the address handed out 16 bytes later is still
  // aligned to 16. The stored total is what munmap needs later, as the decoder passes back only
  // the address.
  const std::size_t total = size + kBlockHeader;
  void* block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  *static_cast<std::size_t*>(block) = total;
  return static_cast<char*>(block) + kBlockHeader;
}

void unmap_block(void*, void* address) {
  if (!address) return;
  char* block = static_cast<char*>(address) - kBlockHeader;
  munmap(block, *reinterpret_cast<std::size_t*>(block));
}

}  // namespace

// The table must be sorted by path in byte order. The search yields the first entry not less than
// the path, so equality still has to be checked.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view path) {
  auto it = std::lower_bound(table.begin(), table.end(), path,
                             [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
  return it != table.end() && it->path == path ? &*it : nullptr;
}

const EmbeddedAsset* resolve_asset(std::span<const EmbeddedAsset> table, std::string_view path) {
  if (path.empty() || path.front() != '/' || has_dot_segment(path)) return nullptr;
  if (const auto* hit = find_asset(table, path)) return hit;
  // For "/docs/" the exact lookup comes first, then "/docs.html", "/docs/index.html" and finally
  // "/index.html". "/" becomes an empty base, whose second suffix gives "/index.html". A missing
  // "/app.js" has an extension and so ends in null.
  std::string base(path);
  while (!base.empty() && base.back() == '/') base.pop_back();
  for (const char* suffix : {".html", "/index.html"}) {
    if (const auto* hit = find_asset(table, base + suffix)) return hit;
  }
  if (extension_of(base).empty()) return find_asset(table, "/index.html");
  return nullptr;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
      {"html", "text/html"},        {"js", "text/javascript"},
      {"mjs", "text/javascript"},   {"css", "text/css"},
      {"json", "application/json"}, {"map", "application/json"},
      {"wasm", "application/wasm"}, {"png", "image/png"},
      {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},         {"webp", "image/webp"},
      {"svg", "image/svg+xml"},     {"ico", "image/x-icon"},
      {"icns", "image/icns"},       {"txt", "text/plain"},
      {"woff", "font/woff"},        {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},          {"onnx", "application/octet-stream"},
  }};
  // The comparison is case-sensitive, so "PNG" gets the fallback type.
  auto ext = extension_of(path);
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "application/octet-stream";
}

bool is_html_path(std::string_view path) {
  return extension_of(path) == "html";
}

MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept {
  if (this != &other) {
    // Takes over the old mapping and unmaps it at the end of this block, after the new one has
    // been adopted.
    MappedBytes gone(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

MappedBytes::~MappedBytes() {
  if (data_) munmap(data_, capacity_);
}

bool MappedBytes::append(const void* data, std::size_t size) {
  if (size == 0) return true;
  if (size_ + size > capacity_) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds the need up to whole pages, or doubles if that is more, so that many small appends
    // cause few remaps. With 4096-byte pages, 5000 bytes into an empty object map 8192; 4000 more
    // need 12288, but doubling gives 16384.
    const std::size_t wanted = std::max(capacity_ * 2, (size_ + size + page - 1) / page * page);
    // The mapping may move, so a view() taken before an append must not be used after it.
    void* grown =
        data_ ? mremap(data_, capacity_, wanted, MREMAP_MAYMOVE)
              : mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mremap leaves the old mapping in place, and no member has changed yet.
    if (grown == MAP_FAILED) return false;
    data_ = grown;
    capacity_ = wanted;
  }
  std::memcpy(static_cast<char*>(data_) + size_, data, size);
  size_ += size;
  return true;
}

BrotliDecoderState* create_asset_decoder() {
  return BrotliDecoderCreateInstance(map_block, unmap_block, nullptr);
}

std::optional<MappedBytes> decompress_asset(const EmbeddedAsset& asset) {
  BrotliDecoderState* state = create_asset_decoder();
  if (!state) return std::nullopt;
  MappedBytes out;
  const uint8_t* next_in = asset.compressed;
  size_t available_in = asset.compressed_size;
  std::array<uint8_t, 64 * 1024> chunk;
  BrotliDecoderResult result;
  bool stored = true;
  // All the input is offered at once, so the loop repeats only to drain output, one chunk of up to
  // 64 KiB at a time. A decoder that asks for more input has met truncated data; that ends the
  // loop and counts as failure below.
  do {
    uint8_t* next_out = chunk.data();
    size_t available_out = chunk.size();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    stored = out.append(chunk.data(), chunk.size() - available_out);
  } while (stored && result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  // Destroyed before the outcome is looked at, so that both returns below release the decoder's
  // buffers.
  BrotliDecoderDestroyInstance(state);
  if (!stored || result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace orvane
