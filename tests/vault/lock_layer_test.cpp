/*
 * Checks the retry rule for secret-store reads, the layout of a wrapped key, and wrapping and
 * unwrapping with a software enclave. The retry and layout tests feed scripted answers and
 * hand-made blobs to plain functions. The enclave tests set an environment variable, wrap a key,
 * split the blob into parts and unwrap those. Results come through a callback into a Completion,
 * which the tests read as soon as the call returns, so the callback must have run by then.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "native/keychain/keychain_retry.h"
#include "native/lock/lock.h"
#include "native/lock/wrapped_key.h"
#include "native/test_hooks/software_enclave.h"

namespace orvane {
namespace {

KeychainRead answer(KeychainReadKind kind, int32_t status = 0) {
  KeychainRead r;
  r.kind = kind;
  r.status = status;
  return r;
}

TEST(KeychainRetry, RetriesOnlyErrorsAndAtMostTwice) {
  using K = KeychainReadKind;
  struct Case {
    const char* name;
    std::vector<K> answers;
    K result;
    int reads;
  };
  // "Found" and "missing" are both final answers; an error alone leads to another read, up to
  // three in all. The last case has a fourth answer, "found", that must not be reached.
  const Case cases[] = {
      {"found at once", {K::found}, K::found, 1},
      {"missing at once, no wait", {K::not_found}, K::not_found, 1},
      {"error then found", {K::error, K::found}, K::found, 2},
      {"error then missing", {K::error, K::error, K::not_found}, K::not_found, 3},
      {"error three times", {K::error, K::error, K::error, K::found}, K::error, 3},
  };
  for (const Case& c : cases) {
    int reads = 0, pauses = 0;
    KeychainRead r = read_with_retry(
        [&] {
          const K kind = c.answers[reads++];
          return answer(kind, kind == K::error ? kKeychainLocked : 0);
        },
        [&] { ++pauses; });
    EXPECT_EQ(r.kind, c.result) << c.name;
    EXPECT_EQ(reads, c.reads) << c.name;
    // A pause falls between two reads, not after the last: three reads make two pauses.
    EXPECT_EQ(pauses, c.reads - 1) << c.name;
    if (r.kind == K::error) {
      EXPECT_EQ(r.status, kKeychainLocked) << c.name;
    }
  }
}

// Writes the length big-endian into the first four bytes and leaves the rest zero, so a size below
// 4 would write past the end.
std::vector<uint8_t> blob_with_length_field(uint32_t l, size_t size) {
  std::vector<uint8_t> blob(size, 0);
  blob[0] = static_cast<uint8_t>(l >> 24);
  blob[1] = static_cast<uint8_t>(l >> 16);
  blob[2] = static_cast<uint8_t>(l >> 8);
  blob[3] = static_cast<uint8_t>(l);
  return blob;
}

TEST(WrappedKeyLayout, RejectsShortZeroAndOutOfRangeLengths) {
  struct Case {
    const char* name;
    uint32_t l;
    size_t size;
    bool ok;
  };
  // A blob is 69 bytes plus the enclave key plus the box. With length 131 the key ends where a
  // 200-byte blob does, leaving no box. The wrapping case would come to 53 in 32 bits, well under
  // 200.
  const Case cases[] = {
      {"97 bytes", 1, 97, false},
      {"length field 0", 0, 200, false},
      {"length past the end", 200, 200, false},
      {"length reaching the box start exactly", 131, 200, false},
      // In 32 bits L + 69 wraps around to a small number and would pass.
      {"length that would wrap in 32 bits", 0xFFFFFFF0u, 200, false},
      {"smallest valid", 1, 98, true},
      {"typical", 60, 189, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> blob = blob_with_length_field(c.l, c.size);
    auto parts = split_wrapped_key(blob.data(), blob.size());
    EXPECT_EQ(parts.has_value(), c.ok) << c.name;
    if (parts) {
      EXPECT_EQ(parts->enclave_key_size, c.l);
      // For the valid cases this gives 98 - 69 - 1 = 28 and 189 - 69 - 60 = 60.
      EXPECT_EQ(parts->box_size, c.size - 69 - c.l);
    }
  }
}

// Status starts at -1, so a callback that did not run differs from success, which is 0; calls
// shows whether it ran more than once.
struct Completion {
  int32_t status = -1;
  std::vector<uint8_t> bytes;
  int calls = 0;
  // Static, so it can be passed as a plain function pointer; ctx brings the object back. The bytes
  // are copied, so the tests do not depend on the caller's buffer afterwards.
  static void record(void* ctx, int32_t status, const uint8_t* bytes, intptr_t count) {
    auto* self = static_cast<Completion*>(ctx);
    self->status = status;
    self->bytes.assign(bytes, bytes + count);
    ++self->calls;
  }
};

class SoftwareEnclave : public ::testing::Test {
 protected:
  void SetUp() override { setenv("ORVANE_TEST_SOFTWARE_ENCLAVE", "1", 1); }
  void TearDown() override { unsetenv("ORVANE_TEST_SOFTWARE_ENCLAVE"); }
};

TEST_F(SoftwareEnclave, WrapsWithTheLayoutAndOpensOnlyUntouchedBlobsOfThisDevice) {
  std::vector<uint8_t> key(32);
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(0xA0 + i);
  Completion first, second;
  qx_lock_wrap(key.data(), 32, &first, Completion::record);
  qx_lock_wrap(key.data(), 32, &second, Completion::record);
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.calls, 1);
  EXPECT_NE(first.bytes, second.bytes);  // new enclave key and ephemeral key each time

  auto parts = split_wrapped_key(first.bytes.data(), first.bytes.size());
  ASSERT_TRUE(parts);
  EXPECT_EQ(first.bytes.size(), parts->enclave_key_size + 129);
  EXPECT_EQ(parts->public_key[0], 0x04);
  EXPECT_EQ(parts->box_size, kWrappedBoxSize);

  std::vector<uint8_t> out;
  EXPECT_EQ(software_enclave_unwrap(*parts, out), 0);
  EXPECT_EQ(out, key);

  std::vector<uint8_t> tampered = first.bytes;
  // Flips one bit in the box at the end. The length field is untouched, so the blob still splits
  // and the failure comes from unwrapping.
  tampered.back() ^= 1;
  EXPECT_EQ(software_enclave_unwrap(*split_wrapped_key(tampered.data(), tampered.size()), out), 1);

  // Comes last, and the blob tried next is the second one, which was not tampered with, so the
  // reset alone explains its failure.
  software_enclave_reset();  // as if made on another machine
  EXPECT_EQ(
      software_enclave_unwrap(*split_wrapped_key(second.bytes.data(), second.bytes.size()), out),
      1);
}

TEST_F(SoftwareEnclave, WrongKeyLengthsAndBadBlobsFailWithoutAPrompt) {
  // One buffer of 33 bytes serves both wrong lengths, 31 and 33, without a read past its end.
  std::vector<uint8_t> key(33, 7);
  for (intptr_t n : {31, 33}) {
    Completion c;
    qx_lock_wrap(key.data(), n, &c, Completion::record);
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(c.bytes.empty());
  }
  // Layout failures complete at once, on this thread, before any owner check could start.
  for (const std::vector<uint8_t>& blob :
       {std::vector<uint8_t>(97, 1), blob_with_length_field(0, 200),
        blob_with_length_field(500, 200)}) {
    Completion c;
    qx_lock_unwrap(blob.data(), static_cast<intptr_t>(blob.size()), "reason", &c,
                   Completion::record);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.status, 1);
  }
}

TEST(ReleaseLikeEnclave, WithoutTheSoftwareEnclaveWrapIsUnavailable) {
  // The variable may also come from the environment the tests were started in, so it is cleared
  // here too.
  unsetenv("ORVANE_TEST_SOFTWARE_ENCLAVE");
  EXPECT_FALSE(qx_secure_enclave_available());
  EXPECT_FALSE(qx_biometrics_available());
  std::vector<uint8_t> key(32, 1);
  Completion c;
  qx_lock_wrap(key.data(), 32, &c, Completion::record);
  // The key has a valid length, so this is status 4 for a missing enclave, distinct from the 1
  // given for bad input.
  EXPECT_EQ(c.status, 4);
}

}  // namespace
}  // namespace orvane
