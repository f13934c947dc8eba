#pragma once
// An embedded asset read as a stream: its Brotli data is decoded as the reader asks for bytes,
// so the first bytes leave at once (the runtime module compiles while it arrives) and no whole
// copy of a large asset is made for a request. GIO only, no GTK; one reader at a time (GIO's
// rule for any stream), from any thread.
#include <gio/gio.h>

#include "src/assets/embedded_assets.h"

namespace orvane {

// A new stream over `asset`, which must outlive it. A read fails with G_IO_ERROR_INVALID_DATA
// when the stored data is not valid Brotli; the end of the data reads as 0 bytes.
GInputStream* asset_stream_new(const EmbeddedAsset& asset);

}  // namespace orvane
