/*
 * Checks the messages that carry a command's text as raw bytes: inside the message up to
 * kInlineText bytes, in a sealed memory file beyond that. Messages are built, then read back from
 * their parameters and file list, with a size limit or a caller's buffer on the reading side. The
 * last test covers the gate that turns a request into a command call after checking its name, key,
 * page address and view.
 */
#include "src/byte_channel/byte_call.h"
#include "src/core/byte_call_gate.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ByteCall, AMemoryFileGivesBackItsBytesAndCannotChange) {
  for (const std::string& bytes :
       {std::string(), std::string("a\0b\xff", 4), std::string(1 << 20, 'x')}) {
    const OwnedFd file = sealed_memory_file(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_memory_file(file.get(), bytes.size()), bytes);
    // The mask picks out three seals: no shrinking, no growing, no writing. The two calls below
    // then try to grow and to write, and must fail with -1.
    EXPECT_EQ(fcntl(file.get(), F_GET_SEALS) & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE),
              F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
    EXPECT_EQ(ftruncate(file.get(), bytes.size() + 1), -1);
    EXPECT_EQ(write(file.get(), "y", 1), -1);
  }
  const OwnedFd file = sealed_memory_file("four");
  // The size argument is an upper limit: four bytes do not fit in 3.
  EXPECT_FALSE(read_memory_file(file.get(), 3));
  EXPECT_FALSE(read_memory_file(-1, 10));
}

// A text of kInlineText bytes goes in the message, one byte more in a memory file beside it.
const std::string kInlineSized = std::string("te\0xt", 5) + std::string(kInlineText - 5, 'i');
// 5 + (kInlineText - 4) is kInlineText + 1, the smallest size that needs a file. The NUL near the
// start shows up any handling that treats the text as a C string.
const std::string kFileSized = std::string("te\0xt", 5) + std::string(kInlineText - 4, 'f');

TEST(ByteCall, ARequestCarriesItsTextInlineOrInAFileByItsSize) {
  for (const std::string& text : {std::string(), kInlineSized, kFileSized}) {
    const auto message = byte_call_request("vault_seal", "key", std::string("la\0bel", 6), text);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->fds() != nullptr, text.size() > kInlineText) << text.size();
    const auto request = read_byte_call(message->parameters(), message->fds(), text.size());
    ASSERT_TRUE(request) << text.size();
    EXPECT_EQ(request->command, "vault_seal");
    EXPECT_EQ(request->key, "key");
    EXPECT_EQ(request->label, std::string("la\0bel", 6));
    EXPECT_EQ(request->text, text);
    // For an empty text, size() - 1 would wrap round to SIZE_MAX, which is no limit at all.
    if (text.empty()) continue;
    // Over the limit, either way it came.
    EXPECT_FALSE(read_byte_call(message->parameters(), message->fds(), text.size() - 1));
  }
}

TEST(ByteCall, ARequestOfAnotherShapeOrWithoutItsFileIsRefused) {
  const auto in_file = byte_call_request("vault_seal", "key", "", kFileSized);
  ASSERT_TRUE(in_file);
  EXPECT_FALSE(read_byte_call(in_file->parameters(), nullptr, SIZE_MAX));  // no file list
  // A handle past the end of the list.
  const auto none = [] { return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1); };
  // The list holds one file, at index 0, so handle 1 points past it. The @ay slots take over the
  // floating values that none() makes.
  const ByteMessage elsewhere(g_variant_new("(@ay@ay@ayh)", none(), none(), none(), 1), nullptr);
  EXPECT_FALSE(read_byte_call(elsewhere.parameters(), in_file->fds(), SIZE_MAX));
  const ByteMessage other(g_variant_new("(ssay)", "vault_seal", "key", nullptr), nullptr);
  EXPECT_FALSE(read_byte_call(other.parameters(), nullptr, SIZE_MAX));
  const ByteMessage strings(g_variant_new("(ssss)", "vault_seal", "key", "", "text"), nullptr);
  EXPECT_FALSE(read_byte_call(strings.parameters(), nullptr, SIZE_MAX));
  EXPECT_FALSE(read_byte_call(nullptr, nullptr, SIZE_MAX));
}

TEST(ByteCall, AReplyCarriesItsFlagsAndItsAnswerInlineOrInAFile) {
  std::string buffer(3 * kInlineText, 'z');  // larger than any answer: only the start is set
  for (const std::string& answer : {std::string(), kInlineSized, kFileSized}) {
    const auto message = byte_call_reply(false, true, answer);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->fds() != nullptr, answer.size() > kInlineText);
    const auto reply = read_byte_call_reply(message->parameters(), message->fds(), buffer);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_TRUE(reply->json);
    EXPECT_EQ(buffer.substr(0, reply->size), answer);
    // The answer lands in the caller's buffer, whose size must stay as it was; reply->size says
    // how much of it counts.
    EXPECT_EQ(buffer.size(), 3 * kInlineText);
  }
  const auto in_file = byte_call_reply(true, false, kFileSized);
  ASSERT_TRUE(in_file);
  EXPECT_FALSE(read_byte_call_reply(in_file->parameters(), nullptr, buffer));
  const auto request = byte_call_request("vault_seal", "key", "", "text");
  ASSERT_TRUE(request);
  EXPECT_FALSE(read_byte_call_reply(request->parameters(), nullptr, buffer));
}

TEST(ByteCallGate, OnlyTheByteRoadCommandsPassAndOnlyAsAScriptMessageWould) {
  const std::string key = "0123456789abcdefghij";
  const std::string page = "orvane://localhost/app";
  struct Case {
    std::string command;
    std::string key;
    std::string uri;
    bool main_view;
    std::string text_key;  // empty: refused
  };
  // The first two rows pass, with the text under a different name for each command. Every later
  // row spoils one thing: the command, the key, the view or the address. The length 12 keeps the
  // NUL and the x after vault_seal, which a C string comparison would overlook.
  const std::vector<Case> cases{
      {"vault_seal", key, page, true, "plain"},
      {"vault_open", key, page, true, "blob"},
      {"app_info", key, page, true, ""},  // permitted, but not on this road
      {"save_download", key, page, true, ""},
      {"Vault_seal", key, page, true, ""},
      {"vault_seal ", key, page, true, ""},
      {std::string("vault_seal\0x", 12), key, page, true, ""},
      {"vault_seal", "", page, true, ""},
      {"vault_seal", "0123456789abcdefghiJ", page, true, ""},
      {"vault_seal", key, page, false, ""},
      {"vault_seal", key, "orvane://localhost:1234/app", true, ""},
      {"vault_open", key, "https://localhost/app", true, ""},
  };
  for (const Case& c : cases) {
    const auto call =
        accepted_byte_call(ByteCallRequest(c.command, c.key, "orvane.chats.v2:a", "the text"),
                           c.uri, c.main_view, key);
    ASSERT_EQ(call.has_value(), !c.text_key.empty()) << c.command << " " << c.uri;
    if (!call) continue;
    EXPECT_EQ(call->name, c.command);
    // Comparing the whole object also catches an extra entry: the payload must hold the text under
    // its name, the label and nothing else, so the key is not passed on.
    const Json& args = std::get<Json>(call->payload);
    EXPECT_EQ(args, Json({{c.text_key, "the text"}, {"label", "orvane.chats.v2:a"}}));
  }
}

}  // namespace
}  // namespace orvane
