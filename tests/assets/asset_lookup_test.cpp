/*
 * Checks how request paths map to assets, which content type a path gets, and that the built-in
 * assets are usable. Lookup runs against a small hand-made table, so its results do not depend on
 * what is built in. The last test reads the real table and decompresses each entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/core/asset_lookup.h"

namespace orvane {
namespace {

// Lookup is judged by path alone, so the entries share this one byte and claim size 0.
const unsigned char kNoBytes[1] = {0};

// Sorted like the generated table.
const std::vector<EmbeddedAsset> kTable = {
    {"/assets/app-1.js", kNoBytes, 0}, {"/docs/index.html", kNoBytes, 0},
    {"/help.html", kNoBytes, 0},       {"/index.html", kNoBytes, 0},
    {"/privacy.html", kNoBytes, 0},    {"/version.json", kNoBytes, 0},
};

TEST(AssetLookup, FallbacksInOrderAndMissingAssetsStayMissing) {
  struct Case {
    const char* request;
    const char* served;  // null: not found
  };
  // A path without an exact entry can be served by its .html page or its index.html before the
  // root page is used: "/help" gives "/help.html", "/app" gives "/index.html". A missing file with
  // an extension finds nothing, so a broken script link does not come back as HTML.
  const std::vector<Case> cases = {
      {"/index.html", "/index.html"},
      {"/version.json", "/version.json"},
      {"/help", "/help.html"},
      {"/privacy", "/privacy.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/", "/index.html"},
      {"/app", "/index.html"},
      {"/mac/sign-in", "/index.html"},
      {"/assets/missing.js", nullptr},
      {"/assets/missing.png", nullptr},
      {"/no/such.css", nullptr},
      {"/../index.html", nullptr},
      {"/assets/../index.html", nullptr},
      {"index.html", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const EmbeddedAsset* hit = resolve_asset(kTable, c.request);
    if (!c.served) {
      EXPECT_EQ(hit, nullptr) << c.request << " -> " << (hit ? hit->path : "");
    } else {
      // ASSERT leaves the test on null, so the next line can read hit->path.
      ASSERT_NE(hit, nullptr) << c.request;
      EXPECT_EQ(hit->path, c.served) << c.request;
    }
  }
}

TEST(AssetLookup, ContentTypesFollowTheExtension) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/index.html", "text/html"},
      {"/assets/a.js", "text/javascript"},
      {"/assets/w.mjs", "text/javascript"},
      {"/a.css", "text/css"},
      {"/version.json", "application/json"},
      {"/assets/rt.wasm", "application/wasm"},
      {"/logo.png", "image/png"},
      {"/assets/vocab.txt", "text/plain"},
      {"/assets/model.onnx", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(EmbeddedAssets, TheTableIsSortedAndEveryEntryDecompresses) {
  const auto table = embedded_assets();
  // An empty table would pass the order check and the loop without testing anything.
  ASSERT_FALSE(table.empty());
  EXPECT_TRUE(std::is_sorted(
      table.begin(), table.end(),
      [](const EmbeddedAsset& a, const EmbeddedAsset& b) { return a.path < b.path; }));
  const EmbeddedAsset* index = find_asset(table, "/index.html");
  ASSERT_NE(index, nullptr);
  for (const auto& asset : table) EXPECT_TRUE(decompress_asset(asset).has_value()) << asset.path;
  auto page = decompress_asset(*index);
  EXPECT_NE(page->view().find("<div id=\"root\""), std::string::npos);

  // 17 is the length of the text without its closing null. Bytes that do not decompress have to
  // give an empty optional.
  const EmbeddedAsset broken{"/broken.js",
                             reinterpret_cast<const unsigned char*>("not brotli at all"), 17};
  EXPECT_FALSE(decompress_asset(broken).has_value());
}

}  // namespace
}  // namespace orvane
