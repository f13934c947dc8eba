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
    EXPECT_EQ(fcntl(file.get(), F_GET_SEALS) & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE),
              F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
    EXPECT_EQ(ftruncate(file.get(), bytes.size() + 1), -1);
    EXPECT_EQ(write(file.get(), "y", 1), -1);
  }
  const OwnedFd file = sealed_memory_file("four");
  EXPECT_FALSE(read_memory_file(file.get(), 3));
  EXPECT_FALSE(read_memory_file(-1, 10));
}

TEST(ByteCall, ARequestIsReadOnlyWhenItsShapeAndFileAreRight) {
  const OwnedFd file = sealed_memory_file(std::string("text\0more", 9));
  GUnixFDList* fds = g_unix_fd_list_new();
  const gint32 handle = g_unix_fd_list_append(fds, file.get(), nullptr);
  GVariant* parameters = g_variant_ref_sink(
      byte_call_parameters("vault_seal", "key", std::string("la\0bel", 6), handle));

  const auto request = read_byte_call(parameters, fds, 100);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->command, "vault_seal");
  EXPECT_EQ(request->key, "key");
  EXPECT_EQ(request->label, std::string("la\0bel", 6));
  EXPECT_EQ(request->text, std::string("text\0more", 9));

  EXPECT_FALSE(read_byte_call(parameters, fds, 8));        // the text is over the limit
  EXPECT_FALSE(read_byte_call(parameters, nullptr, 100));  // no file list
  GVariant* elsewhere = g_variant_ref_sink(byte_call_parameters("vault_seal", "key", "", 1));
  EXPECT_FALSE(read_byte_call(elsewhere, fds, 100));
  GVariant* other = g_variant_ref_sink(g_variant_new("(ssh)", "vault_seal", "key", handle));
  EXPECT_FALSE(read_byte_call(other, fds, 100));
  EXPECT_FALSE(read_byte_call(nullptr, fds, 100));
  for (GVariant* v : {parameters, elsewhere, other}) g_variant_unref(v);
  g_object_unref(fds);
}

TEST(ByteCall, AReplyCarriesItsFlagsAndTheAnswerFile) {
  const OwnedFd answer = sealed_memory_file("open failed");
  GVariant* parameters = nullptr;
  GUnixFDList* fds = nullptr;
  ASSERT_TRUE(byte_call_reply(false, true, answer.get(), &parameters, &fds));
  g_variant_ref_sink(parameters);
  const auto reply = read_byte_call_reply(parameters, fds);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_TRUE(reply->json);
  EXPECT_EQ(read_memory_file(reply->answer.get(), 100), "open failed");
  EXPECT_FALSE(read_byte_call_reply(parameters, nullptr));
  g_variant_unref(parameters);
  g_object_unref(fds);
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
    const Json& args = std::get<Json>(call->payload);
    EXPECT_EQ(args, Json({{c.text_key, "the text"}, {"label", "orvane.chats.v2:a"}}));
  }
}

}  // namespace
}  // namespace orvane
