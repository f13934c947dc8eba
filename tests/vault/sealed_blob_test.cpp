/*
 * Pins the sealed blob text format and the strict base64 under it. The fixture tests go through
 * the vault commands with a key held in process-wide vault state and a replaceable nonce source,
 * so set-up and tear-down must put both in a known state around each test. The later tests call
 * the blob functions directly with their own key and nonce, which separates parse failures from
 * opening failures. The last tests check the base64 coder alone, on fixed texts and on round
 * trips.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "native/core/strict_base64.h"
#include "src/vault/sealed_blob.h"
#include "src/vault/vault_commands.h"
#include "src/vault/vault_state.h"
#include "tests/vault/vault_test_support.h"

namespace orvane {
namespace {

VaultKey counting_key() {
  uint8_t bytes[32];
  for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i);
  return VaultKey(bytes);
}

// Nonce 00..0b for every seal, so results are fixed.
class SealedBlobCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Turns the lock setting off before the key is stored, since a test that ran earlier in this
    // process may have left both changed.
    testing::write_lock_settings(false);
    vault_state_store_key(counting_key());
    set_seal_nonce_source_for_tests([](uint8_t* out, size_t size) {
      for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i);
      return true;
    });
  }
  void TearDown() override {
    // An empty source brings back the system nonce; a fixed one left in place would repeat nonces
    // in later tests.
    set_seal_nonce_source_for_tests({});
    vault_state_drop_key();
    testing::write_lock_settings(false);
  }
};

TEST_F(SealedBlobCommands, KnownVectorSealsAndOpensOnlyUnderItsLabel) {
  CommandResult sealed = cmd_vault_seal("hello", "orvane.custom-terms.v1");
  ASSERT_TRUE(sealed.ok()) << sealed.error();
  // The nonce's 12 bytes take 16 characters; the 5 text bytes plus a 16-byte tag make 21 bytes,
  // which is 28 characters with no padding.
  EXPECT_EQ(sealed.value(), "qxs1.AAECAwQFBgcICQoL.L2e6d6p7n6dpYuvaLemF+WXK+Fl1");

  CommandResult opened =
      cmd_vault_open(sealed.value().get<std::string>(), "orvane.custom-terms.v1");
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened.value(), "hello");

  CommandResult wrong_label =
      cmd_vault_open(sealed.value().get<std::string>(), "orvane.projects.v1");
  EXPECT_FALSE(wrong_label.ok());
  EXPECT_EQ(wrong_label.error(), "open failed");
}

TEST_F(SealedBlobCommands, EmptyTextHasFixedShapeAndRoundTrips) {
  CommandResult sealed = cmd_vault_seal("", "l");
  ASSERT_TRUE(sealed.ok());
  const std::string blob = sealed.value().get<std::string>();
  // Prefix with its dot, 12 nonce bytes as 16 characters, a dot, then the 16-byte tag alone as 24
  // characters with padding.
  EXPECT_EQ(blob.size(), 5u + 16 + 1 + 24);
  EXPECT_EQ(cmd_vault_open(blob, "l").value(), "");
}

TEST_F(SealedBlobCommands, SystemNonceGivesAFreshBlobEachTime) {
  // Without this the fixture's fixed nonce would make the three blobs equal and the set would hold
  // one.
  set_seal_nonce_source_for_tests({});
  std::set<std::string> blobs;
  for (int i = 0; i < 3; ++i)
    blobs.insert(cmd_vault_seal("same text", "l").value().get<std::string>());
  EXPECT_EQ(blobs.size(), 3u);
  for (const std::string& blob : blobs) EXPECT_EQ(cmd_vault_open(blob, "l").value(), "same text");
}

TEST_F(SealedBlobCommands, SealedPartLengthFollowsThePlaintext) {
  for (size_t n : {1u, 2u, 3u, 100u, 1000u}) {
    const std::string blob = cmd_vault_seal(std::string(n, 'x'), "l").value().get<std::string>();
    // The base64 alphabet has no dot, so the last dot is where the sealed part begins.
    const size_t sealed = blob.size() - blob.rfind('.') - 1;
    // Rounds n + 16 bytes up to whole groups of three: n = 2 gives 18 bytes and 24 characters, n =
    // 3 gives 19 bytes and 28.
    EXPECT_EQ(sealed, 4 * ((n + 16 + 2) / 3)) << n;
  }
}

TEST_F(SealedBlobCommands, FormatErrorsComeBeforeTheKeyEvenWhileLocked) {
  struct Case {
    const char* blob;
    const char* error;
  };
  const Case cases[] = {
      {"", "not a sealed blob"},
      {"qxs2.a.b", "not a sealed blob"},
      {"qxs1", "not a sealed blob"},
      {"qxs1.abc", "malformed sealed blob"},
      // Non-canonical: trailing bits set, then padding missing.
      {"qxs1.AAECAwQFBgcICQoL.L2e6d6p7n6dpYuvaLemF+WXK+Fl1AB==", "malformed sealed blob"},
      {"qxs1.AAECAwQFBgcICQoL.L2e6d6p7n6dpYuvaLemF+WXK+Fl1AA=", "malformed sealed blob"},
      {"qxs1.AAECAwQFBgcICQoL.L2e6d6p7n6dpYuvaLemF+WX*+Fl1", "malformed sealed blob"},
      // Nonce of 11 and of 13 bytes.
      {"qxs1.AAECAwQFBgcICQo=.L2e6d6p7n6dpYuvaLemF+WXK+Fl1", "malformed sealed blob"},
      {"qxs1.AAECAwQFBgcICQoLDA==.L2e6d6p7n6dpYuvaLemF+WXK+Fl1", "malformed sealed blob"},
  };
  // Unlocked must come first, because nothing in the loop brings the key back. In the locked pass
  // the same errors must appear, not "locked".
  for (bool locked : {false, true}) {
    if (locked) {
      vault_state_drop_key();
      testing::write_lock_settings(true);
    }
    for (const Case& c : cases) {
      CommandResult r = cmd_vault_open(c.blob, "orvane.custom-terms.v1");
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error) << c.blob << (locked ? " (locked)" : "");
    }
  }
}

TEST_F(SealedBlobCommands, LockedVaultRepliesLockedForValidBlobs) {
  const std::string blob = cmd_vault_seal("hello", "l").value().get<std::string>();
  vault_state_drop_key();
  // Dropping the key is not enough: with the lock off, a command may load the key again instead of
  // replying "locked".
  testing::write_lock_settings(true);
  EXPECT_EQ(cmd_vault_seal("hello", "l").error(), "locked");
  EXPECT_EQ(cmd_vault_open(blob, "l").error(), "locked");
}

TEST(SealedBlobOpen, TamperedOrShortOrNonUtf8BlobsFailToOpen) {
  const VaultKey key = counting_key();
  SealNonce nonce{};
  const std::string good = *seal_blob(key, nonce, "hello", "l");
  std::string flipped = good;
  // The sealed part has no padding here, so swapping one letter keeps it canonical: it still
  // parses, and only opening can reject it.
  flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == 'A' ? 'B' : 'A';
  // Sealed properly under the right key and label, so the bytes themselves are the reason for the
  // failure. The explicit length keeps exactly two bytes.
  const std::string not_utf8 = *seal_blob(key, nonce, std::string("\xff\xfe", 2), "l");
  const std::string short_tag = "qxs1.AAAAAAAAAAAAAAAA.AAAAAAAAAAAAAAAAAAAA";  // 15 bytes

  for (const std::string& blob : {flipped, not_utf8, short_tag}) {
    Result<ParsedSealedBlob> parsed = parse_sealed_blob(blob);
    // Parsing has to succeed first, or the test would not show that opening is what refuses these
    // blobs.
    ASSERT_TRUE(parsed.error().empty()) << blob;
    EXPECT_EQ(open_parsed_blob(key, *parsed, "l").error(), "open failed") << blob;
  }
  uint8_t other[32] = {1};
  EXPECT_EQ(open_parsed_blob(VaultKey(other), *parse_sealed_blob(good), "l").error(),
            "open failed");
}

TEST(StrictBase64, AcceptsOnlyCanonicalText) {
  struct Case {
    const char* text;
    bool ok;
    std::string bytes;
  };
  // In "YQ==" the Q is 16 (010000), whose four unused low bits are zero; R is 17 (010001), so
  // "YR==" is refused. Likewise J (001001) leaves a spare bit set in "YWJ=" where I (001000) does
  // not.
  const Case cases[] = {
      {"", true, ""},
      {"YQ==", true, "a"},
      {"YWI=", true, "ab"},
      {"YWJj", true, "abc"},
      {"YR==", false, ""},
      {"YWJ=", false, ""},
      {"YQ=", false, ""},
      {"YQ", false, ""},
      {"Y===", false, ""},
      {"YQ==YWJj", false, ""},
      {"YW=j", false, ""},
      {"YWJ-", false, ""},
      {"+/+/", true, "\xfb\xff\xbf"},
      // A byte outside the alphabet in any place of a group before the last.
      {"=WJjYWJj", false, ""},
      {"Y-JjYWJj", false, ""},
      {"YW\xffjYWJj", false, ""},
      {"YWJ\x80YWJj", false, ""},
      {"YWJ YWJj", false, ""},
      {"YWJjY-JjYWJj", false, ""},
      {"YWJjYWJ\xffYWJj", false, ""},
  };
  for (const Case& c : cases) {
    auto decoded = base64_decode_strict(c.text);
    EXPECT_EQ(decoded.has_value(), c.ok) << c.text;
    if (decoded && c.ok) {
      EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes) << c.text;
      // Canonical means one text for each byte string, so encoding the result must give back the
      // input exactly.
      EXPECT_EQ(base64_encode(decoded->data(), decoded->size()), c.text);
    }
  }
}

TEST(StrictBase64, EveryByteInEveryPlaceRoundTrips) {
  std::vector<uint8_t> bytes;
  // The offset moves each value through the three places of a group: 65 lands at index 65, 66 and
  // 67. The lengths 512, 513 and 514 also end in each padding form.
  for (int offset = 0; offset < 3; ++offset) {
    bytes.assign(offset, 0);
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(b));
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(255 - b));
    const std::string text = base64_encode(bytes.data(), bytes.size());
    EXPECT_EQ(base64_decode_strict(text), bytes) << offset;
  }
  // A fixed text, so encoder and decoder cannot agree on a wrong alphabet.
  const uint8_t all_sextets[] = {0x00, 0x10, 0x83, 0x10, 0x51, 0x87, 0x20, 0x92, 0x8b, 0x30,
                                 0xd3, 0x8f, 0x41, 0x14, 0x93, 0x51, 0x55, 0x97, 0x61, 0x96,
                                 0x9b, 0x71, 0xd7, 0x9f, 0x82, 0x18, 0xa3, 0x92, 0x59, 0xa7,
                                 0xa2, 0x9a, 0xab, 0xb2, 0xdb, 0xaf, 0xc3, 0x1c, 0xb3, 0xd3,
                                 0x5d, 0xb7, 0xe3, 0x9e, 0xbb, 0xf3, 0xdf, 0xbf};
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The 48 bytes hold the 6-bit values 0 to 63 in order, so the output must spell the alphabet.
  EXPECT_EQ(base64_encode(all_sextets, sizeof all_sextets), alphabet);
  // Every length, so each part of the text is written and read by every width of step.
  for (size_t n = 0; n <= sizeof all_sextets; ++n) {
    const std::vector<uint8_t> part(all_sextets, all_sextets + n);
    const std::string text = base64_encode(part.data(), part.size());
    // Only whole groups give a prefix of the alphabet, as 6 bytes give its first 8 characters.
    // Other lengths end in a padded group: one byte gives "AA==".
    if (n % 3 == 0) {
      EXPECT_EQ(text, alphabet.substr(0, n / 3 * 4)) << n;
    }
    EXPECT_EQ(base64_decode_strict(text), part) << n;
  }
}

}  // namespace
}  // namespace orvane
