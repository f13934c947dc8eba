// Built twice: in test_bridge and, with ThreadSanitizer, in test_bridge_tsan.
#include "native/core/bridge_contract.h"
#include "tests/time_scale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;

TEST(CString, DropsEveryNulAndTerminatesOnce) {
  // The lengths are given because a std::string built from a bare literal would stop at its first
  // NUL; with length 3 the first case keeps both letters and the NUL between them.
  const std::vector<std::pair<std::string, std::string>> cases{
      {std::string("a\0b", 3), "ab"}, {std::string("\0\0", 2), ""},   {"", ""},
      {"plain text", "plain text"},   {std::string("\0x\0", 3), "x"},
  };
  for (const auto& [in, out] : cases) {
    const std::string c = c_string(in);
    EXPECT_EQ(c, out);
    // strlen stops at the first NUL, so equal lengths show that none is left inside the text.
    EXPECT_EQ(std::strlen(c.c_str()), out.size());
  }
}

// A bridge function that answers through Reply from another thread, like a framework queue.
void fake_bridge(void* ctx, BridgeCompletion cb, std::vector<std::pair<int, std::string>> sends) {
  // The detached thread can outlive this call, so it takes its own copy of the sends. The Reply is
  // destroyed when the thread's function ends.
  std::thread([ctx, cb, sends] {
    Reply reply(ctx, cb);
    for (const auto& [status, data] : sends) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
      reply.send(status, {bytes, data.size()});
    }
  }).detach();
}

TEST(BridgeCall, DeliversOnlyTheFirstResult) {
  struct Case {
    std::vector<std::pair<int, std::string>> sends;
    int status;
    std::string bytes;
  };
  // A cancelled result followed by a success stays cancelled, and an empty success is still a
  // result. The last case holds a NUL, so its bytes must travel by count: 3 of them, not 1.
  const std::vector<Case> cases{
      {{{QX_STATUS_CANCELLED, ""}, {QX_STATUS_OK, "later"}}, QX_STATUS_CANCELLED, ""},
      {{{QX_STATUS_OK, "token"}, {QX_STATUS_FAILED, "x"}}, QX_STATUS_OK, "token"},
      {{{QX_STATUS_OK, ""}}, QX_STATUS_OK, ""},
      {{{QX_STATUS_UNAVAILABLE, std::string("a\0b", 3)}},
       QX_STATUS_UNAVAILABLE,
       std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    PendingBridgeCall call = start_bridge_call();
    fake_bridge(call.ctx, bridge_reply_callback, c.sends);
    const auto result = call.result.wait_for(orvane::testing::scaled(10s));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(std::string(result->bytes.begin(), result->bytes.end()), c.bytes);
  }
}

struct Recorded {
  int calls = 0;
  int status = -1;
  // Starts as a non-null marker that is compared but not read, so a null passed by the callback
  // can be told from a field nobody wrote; -1 does the same for status and count.
  const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(1);
  std::intptr_t count = -1;
};

extern "C" void record(void* ctx, std::int32_t status, const std::uint8_t* bytes,
                       std::intptr_t count) {
  auto* r = static_cast<Recorded*>(ctx);
  ++r->calls;
  r->status = status;
  r->bytes = bytes;
  r->count = count;
}

TEST(ReplyTest, EmptyDataIsNullAndZeroAndAnUnsentReplyCallsNothing) {
  Recorded empty;
  {
    // The inner block destroys the Reply before the checks, so a callback made by its destructor
    // would be counted too.
    Reply reply(&empty, record);
    reply.send(QX_STATUS_OK);
    reply.send(QX_STATUS_FAILED);
  }
  EXPECT_EQ(empty.calls, 1);
  EXPECT_EQ(empty.status, QX_STATUS_OK);
  EXPECT_EQ(empty.bytes, nullptr);
  EXPECT_EQ(empty.count, 0);

  Recorded unsent;
  { Reply reply(&unsent, record); }
  EXPECT_EQ(unsent.calls, 0);
}

TEST(BridgeCall, AResultForATaskThatStoppedWaitingIsDropped) {
  void* ctx = nullptr;
  {
    PendingBridgeCall call = start_bridge_call();
    // The raw context is kept past the PendingBridgeCall, because the side that answers still
    // holds it and will pass it to the callback.
    ctx = call.ctx;
  }  // the waiting task went away (page reloaded)
  const std::uint8_t data[] = {1, 2};
  bridge_reply_callback(ctx, QX_STATUS_OK, data, 2);  // must neither fail nor leak
  SUCCEED();
}

TEST(BridgeCall, ADroppedCallEndsTheWaitAsClosed) {
  PendingBridgeCall call = start_bridge_call();
  std::thread([ctx = call.ctx] { abandon_bridge_call(ctx); }).detach();
  EXPECT_FALSE(call.result.wait_for(orvane::testing::scaled(10s)).has_value());
}

TEST(OneShot, WaitForTimesOutWithoutAValue) {
  auto [sender, receiver] = make_one_shot<int>();
  // A timeout does not use up the channel: the send that follows still succeeds, and the second
  // wait gets its 7.
  EXPECT_FALSE(receiver.wait_for(10ms).has_value());
  EXPECT_TRUE(sender.send(7));
  EXPECT_EQ(receiver.wait_for(orvane::testing::scaled(1s)), 7);
}

}  // namespace
}  // namespace orvane
