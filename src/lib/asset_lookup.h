#pragma once
// How a request for a path under orvane://localhost maps onto the embedded web client:
// the lookup with its fallbacks, the content type and the decompression. No GTK here; any
// thread.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "src/lib/embedded_assets.h"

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

// The asset's bytes, decompressed in full; none when the stored data is not valid Brotli.
std::optional<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace orvane
