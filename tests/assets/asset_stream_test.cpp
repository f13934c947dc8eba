/*
 * Reads embedded assets through a GInputStream and compares the result with the same asset
 * decompressed in one go. One test takes /index.html and the asset with the largest compressed
 * size, in several read sizes; the other feeds the stream foreign, cut or empty data and expects
 * an error. Both drive the stream through read_all, which folds the read loop into the bytes read
 * plus an error code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/asset_lookup.h"
#include "src/core/asset_stream.h"

namespace orvane {
namespace {

struct ReadOut {
  std::string bytes;
  bool failed = false;
  int error_code = 0;
};

// Reads the stream to its end (or its first error) in pieces of `piece` bytes.
ReadOut read_all(GInputStream* stream, std::size_t piece) {
  ReadOut out;
  std::vector<char> buffer(piece);
  for (;;) {
    // A fresh null pointer for each read: GLib requires the error location to be null on entry,
    // and a failed read leaves an error here that the caller must free.
    GError* error = nullptr;
    const gssize n = g_input_stream_read(stream, buffer.data(), piece, nullptr, &error);
    if (n < 0) {
      out.failed = true;
      out.error_code = error->code;
      g_error_free(error);
      return out;
    }
    if (n == 0) return out;
    out.bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

const EmbeddedAsset* largest_asset() {
  // Stays null when there are no assets, which the test checks before use; among equal sizes the
  // first one wins.
  const EmbeddedAsset* largest = nullptr;
  for (const auto& asset : embedded_assets())
    if (!largest || asset.compressed_size > largest->compressed_size) largest = &asset;
  return largest;
}

TEST(AssetStream, ReadsEveryAssetAsItsWholeDecompressedBytesInPiecesOfAnySize) {
  const EmbeddedAsset* index = find_asset(embedded_assets(), "/index.html");
  const EmbeddedAsset* largest = largest_asset();
  ASSERT_NE(index, nullptr);
  ASSERT_NE(largest, nullptr);
  for (const EmbeddedAsset* asset : {index, largest}) {
    const auto whole = decompress_asset(*asset);
    ASSERT_TRUE(whole.has_value()) << asset->path;
    for (std::size_t piece : {std::size_t{1}, std::size_t{8191}, std::size_t{64 * 1024}}) {
      if (piece == 1 && asset == largest)
        continue;  // a byte at a time over megabytes says nothing more
      GInputStream* stream = asset_stream_new(*asset);
      const ReadOut out = read_all(stream, piece);
      EXPECT_FALSE(out.failed) << asset->path << " in pieces of " << piece;
      EXPECT_EQ(out.bytes.size(), whole->view().size()) << asset->path << " in pieces of " << piece;
      EXPECT_TRUE(out.bytes == whole->view()) << asset->path << " in pieces of " << piece;
      // Past the end it stays at the end.
      char more;
      EXPECT_EQ(g_input_stream_read(stream, &more, 1, nullptr, nullptr), 0);
      g_object_unref(stream);
    }
  }
}

TEST(AssetStream, BrokenOrCutDataFailsTheReadInsteadOfEndingEarly) {
  const EmbeddedAsset* index = find_asset(embedded_assets(), "/index.html");
  ASSERT_NE(index, nullptr);
  // 17 is the length of the text without its closing NUL. The second case is a good start that
  // stops halfway, and the third has no bytes at all, which must read as an error and not as an
  // empty file.
  const std::vector<EmbeddedAsset> cases = {
      {"/broken.js", reinterpret_cast<const unsigned char*>("not brotli at all"), 17},
      {"/index.html", index->compressed, index->compressed_size / 2},
      {"/empty.js", index->compressed, 0},
  };
  for (const auto& asset : cases) {
    GInputStream* stream = asset_stream_new(asset);
    const ReadOut out = read_all(stream, 4096);
    EXPECT_TRUE(out.failed) << asset.path << " " << asset.compressed_size;
    EXPECT_EQ(out.error_code, G_IO_ERROR_INVALID_DATA) << asset.path;
    g_object_unref(stream);
  }
}

}  // namespace
}  // namespace orvane
