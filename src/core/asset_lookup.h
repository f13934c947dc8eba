#pragma once
// How a request for a path under orvane://localhost maps onto the embedded web client:
// the lookup with its fallbacks, the content type and the decompression. No GTK here; any
// thread.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <brotli/decode.h>

#include "src/assets/embedded_assets.h"

namespace orvane {

// The entry stored under exactly `path`, or null.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view path);

// The entry that answers a request for `path`: the path itself, then path + ".html", then
// path + "/index.html", and, for a path whose last segment has no file extension (an in-app
// route such as "/app"), "/index.html". A missing script or image stays missing.
const EmbeddedAsset* resolve_asset(std::span<const EmbeddedAsset> table, std::string_view path);

// MIME type by the path's extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);
bool is_html_path(std::string_view path);

// Bytes in pages of their own rather than from the heap: the runtime module and the model are
// megabytes that the allocator would keep for the life of the process once they were freed, and
// these go back to the system as soon as they are released. Grows in place where it can.
class MappedBytes {
 public:
  MappedBytes() = default;
  MappedBytes(MappedBytes&& other) noexcept;
  MappedBytes& operator=(MappedBytes&& other) noexcept;
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes();

  // False when there is no memory for it (what was there stays).
  bool append(const void* data, std::size_t size);
  std::string_view view() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A Brotli decoder whose buffers are pages of their own (see MappedBytes); null when there is no
// memory for it. The caller destroys it with BrotliDecoderDestroyInstance.
BrotliDecoderState* create_asset_decoder();

// The asset's bytes, decompressed in full; none when the stored data is not valid Brotli.
std::optional<MappedBytes> decompress_asset(const EmbeddedAsset& asset);

}  // namespace orvane
