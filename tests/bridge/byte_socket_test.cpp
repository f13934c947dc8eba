/*
 * Checks the socket channel that carries byte calls, in two layers. The frame tests turn a message
 * and a call id into bytes and back, and try bytes, shapes and files that must be refused. The
 * socket tests join two ends with byte_socket_pair and check order, queueing and closing. Frames
 * and closes are heard through handlers, so a test that waits for an arrival runs the main loop
 * until its condition holds or a scaled time is up.
 */
#include "src/byte_channel/byte_socket.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "src/byte_channel/byte_call.h"
#include "tests/native/main_loop.h"

namespace orvane {
namespace {

using std::chrono::seconds;
using testing::run_main_loop_until;
using testing::scaled;

// Five bytes over kInlineText, so byte_call_request puts this text in a memory file.
const std::string kFileSized = std::string("te\0xt", 5) + std::string(kInlineText, 'f');

// The request a frame carries, read as the host reads it.
std::optional<ByteCallRequest> request_in(const std::optional<ByteFrame>& frame,
                                          std::size_t limit = SIZE_MAX) {
  if (!frame) return std::nullopt;
  return read_byte_call(frame->message.parameters(), frame->message.fds(), limit);
}

// A list of its own, as the receiving end gets one.
GUnixFDList* copy_of(GUnixFDList* fds) {
  if (!fds) return nullptr;
  GUnixFDList* copy = g_unix_fd_list_new();
  for (int i = 0; i < g_unix_fd_list_get_length(fds); ++i) {
    // g_unix_fd_list_get returns a duplicate and g_unix_fd_list_append duplicates again, so the
    // descriptor in between is closed here by OwnedFd.
    const OwnedFd fd(g_unix_fd_list_get(fds, i, nullptr));
    g_unix_fd_list_append(copy, fd.get(), nullptr);
  }
  return copy;
}

TEST(ByteSocketFrame, AFrameGivesBackItsCallIdAndItsRequestInlineOrInAFile) {
  for (const std::string& text : {std::string(), std::string("plain"), kFileSized}) {
    const auto message = byte_call_request("vault_seal", "key", std::string("la\0bel", 6), text);
    ASSERT_TRUE(message);
    const std::optional<std::string> bytes = frame_bytes(0xfedcba9876543210u, *message);
    ASSERT_TRUE(bytes);
    // The frame reads from `bytes`, which stays alive to the end of the loop body. The list is a
    // copy because the message keeps its own.
    const std::optional<ByteFrame> frame = read_frame(*bytes, copy_of(message->fds()));
    ASSERT_TRUE(frame) << text.size();
    EXPECT_EQ(frame->call_id, 0xfedcba9876543210u);
    const auto request = request_in(frame);
    ASSERT_TRUE(request) << text.size();
    EXPECT_EQ(request->command, "vault_seal");
    EXPECT_EQ(request->key, "key");
    EXPECT_EQ(request->label, std::string("la\0bel", 6));
    EXPECT_EQ(request->text, text);
  }
}

// Bytes of a variant of the given type, as a peer that made its own could send them.
std::string serialised(GVariant* value) {
  // g_variant_new returns a floating reference; sinking it makes it ours, so the unref below
  // releases the value.
  g_variant_ref_sink(value);
  std::string bytes(g_variant_get_size(value), '\0');
  g_variant_store(value, bytes.data());
  g_variant_unref(value);
  return bytes;
}

TEST(ByteSocketFrame, BytesThatAreNoWholeFrameAreRefused) {
  const auto message = byte_call_request("vault_seal", "key", "label", "plain");
  ASSERT_TRUE(message);
  const std::string whole = *frame_bytes(7, *message);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // One byte less and one byte more than a whole frame both fail, so the length has to match
  // exactly. The (st) case is a complete variant of the wrong type, and the last case is one byte
  // over kMaxFrame.
  const std::vector<Case> cases{
      {"empty", std::string()},
      {"cut short by one", whole.substr(0, whole.size() - 1)},
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"one byte more", whole + std::string(1, '\0')},
      {"of another type", serialised(g_variant_new("(st)", "vault_seal", guint64{7}))},
      {"larger than a frame", std::string(kMaxFrame + 1, '\0')},
  };
  for (const Case& c : cases) EXPECT_FALSE(read_frame(c.bytes, nullptr)) << c.what;
}

TEST(ByteSocketFrame, AFrameLargerThanTheLimitIsNotMade) {
  const auto message = byte_call_request("vault_seal", "key", std::string(kMaxFrame, 'l'), "");
  ASSERT_TRUE(message);
  EXPECT_FALSE(frame_bytes(1, *message));
}

TEST(ByteSocketFrame, AWholeFrameOfAnotherShapeCarriesNoRequest) {
  const ByteMessage strings(g_variant_new("(ssss)", "vault_seal", "key", "", "text"), nullptr);
  // There are two stages: read_frame accepts this because the envelope is whole, and the message
  // inside is refused when it is read as a request.
  const std::optional<ByteFrame> frame = read_frame(*frame_bytes(3, strings), nullptr);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->call_id, 3u);
  EXPECT_FALSE(request_in(frame));
}

// A request whose text is in `file`, handle 0 of the frame's list.
std::optional<ByteFrame> frame_with_file(const OwnedFd& file) {
  const auto none = [] { return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1); };
  const auto command = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "vault_seal", 10, 1);
  const ByteMessage message(g_variant_new("(@ay@ay@ayh)", command, none(), none(), 0), nullptr);
  GUnixFDList* fds = g_unix_fd_list_new();
  // The list duplicates the descriptor, so `file` still belongs to the caller.
  g_unix_fd_list_append(fds, file.get(), nullptr);
  const std::optional<std::string> bytes = frame_bytes(9, message);
  static std::string kept;  // the frame refers to its bytes
  // A second call overwrites these bytes, so a frame is good only until the next one is made; the
  // tests use each within the statement that makes it.
  kept = *bytes;
  return read_frame(kept, fds);
}

TEST(ByteSocketFrame, AFileThatIsNotSealedOrLargerThanTheLimitIsRefused) {
  const std::string text(2 * kInlineText, 't');
  // Sealing is allowed but no seal is set, so the content could still change while it is read, and
  // the file must be refused.
  OwnedFd open_file(memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  ASSERT_TRUE(open_file);
  ASSERT_EQ(write(open_file.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  EXPECT_FALSE(request_in(frame_with_file(open_file))) << "not sealed";
  const OwnedFd sealed = sealed_memory_file(text);
  EXPECT_FALSE(request_in(frame_with_file(sealed), text.size() - 1)) << "over the limit";
  const auto request = request_in(frame_with_file(sealed), text.size());
  ASSERT_TRUE(request);
  EXPECT_EQ(request->text, text);
}

// Two ends of a socket pair, one a ByteSocket that records what it hears, the other raw.
struct Listener {
  std::vector<std::uint64_t> frames;
  int closed = 0;
  OwnedFd raw;
  std::unique_ptr<ByteSocket> socket;

  Listener() {
    std::optional<SocketPair> ends = byte_socket_pair();
    if (!ends) return;
    raw = std::move(ends->page);
    // Both handlers hold `this`, so a Listener must stay where it was built.
    socket = std::make_unique<ByteSocket>(
        std::move(ends->host), [this](ByteFrame frame) { frames.push_back(frame.call_id); },
        [this] { ++closed; });
  }
  bool wait_closed() {
    return run_main_loop_until([&] { return closed > 0; }, scaled(seconds(2)));
  }
};

// Sends `bytes` with `count` copies of a sealed memory file beside them.
void send_raw(int socket, const std::string& bytes, int count) {
  const OwnedFd file = sealed_memory_file(kFileSized);
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Room for at most 4 descriptors, aligned as the cmsghdr written into it requires.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
  if (count > 0) {
    message.msg_control = control;
    // Set before CMSG_FIRSTHDR, which returns null when the control length is too small for a
    // header. CMSG_SPACE counts the padding after the data, CMSG_LEN does not.
    message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * count);
    const int fd = file.get();
    // The same descriptor is sent `count` times, and the receiver gets a separate one for each.
    // `file` can close on return because the kernel holds on to files in flight.
    for (int i = 0; i < count; ++i)
      std::memcpy(CMSG_DATA(header) + i * sizeof(int), &fd, sizeof(int));
  }
  ASSERT_EQ(sendmsg(socket, &message, MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

TEST(ByteSocket, FramesCrossInOrderWithTheirFilesEvenWhenTheSocketIsFull) {
  std::optional<SocketPair> ends = byte_socket_pair();
  ASSERT_TRUE(ends);
  const std::string inline_text(kInlineText, 'i');
  // Calls 100, 200, 300 and 400 carry a file and the rest go inline, so a file delivered with the
  // wrong frame shows up as a text that differs.
  const auto text_of_call = [&](std::uint64_t id) -> const std::string& {
    return id % 100 == 0 ? kFileSized : inline_text;
  };
  struct Heard {
    std::uint64_t id;
    bool text_as_sent;
  };
  std::vector<Heard> heard;
  ByteSocket sender(
      std::move(ends->page), [](ByteFrame) {}, [] {});
  // A frame lasts only as long as the handler: it is read there, as the host reads it.
  ByteSocket receiver(
      std::move(ends->host),
      [&](ByteFrame frame) {
        const auto request =
            read_byte_call(frame.message.parameters(), frame.message.fds(), SIZE_MAX);
        heard.push_back({frame.call_id, request && request->text == text_of_call(frame.call_id)});
      },
      [] {});
  // Far more than the socket holds before its reader runs: the rest waits in the sender.
  constexpr std::uint64_t kFrames = 400;
  for (std::uint64_t id = 1; id <= kFrames; ++id) {
    const auto message = byte_call_request("vault_seal", "key", "label", text_of_call(id));
    ASSERT_TRUE(message);
    ASSERT_TRUE(sender.send(id, *message)) << id;
  }
  ASSERT_TRUE(run_main_loop_until([&] { return heard.size() == kFrames; }, scaled(seconds(5))))
      << heard.size();
  for (std::uint64_t id = 1; id <= kFrames; ++id) {
    EXPECT_EQ(heard[id - 1].id, id);
    EXPECT_TRUE(heard[id - 1].text_as_sent) << id;
  }
}

TEST(ByteSocket, APeerThatSendsWhatIsNoFrameOrGoesIsHeardAsClosed) {
  const auto message = byte_call_request("vault_seal", "key", "label", "plain");
  ASSERT_TRUE(message);
  const std::string whole = *frame_bytes(1, *message);
  struct Case {
    const char* what;
    std::string bytes;  // empty: the peer closes
    int files;
    std::size_t frames_heard;
  };
  // In the first three cases the peer stays open, so the close must come from the receiving side's
  // refusal. Two files are refused although the frame itself is whole.
  const std::vector<Case> cases{
      {"a frame cut short", whole.substr(0, whole.size() - 3), 0, 0},
      {"a datagram larger than a frame", std::string(kMaxFrame + 100, 'x'), 0, 0},
      {"two files beside one frame", whole, 2, 0},
      {"the peer closing after a whole frame", whole, 0, 1},
  };
  for (const Case& c : cases) {
    Listener listener;
    ASSERT_TRUE(listener.socket);
    send_raw(listener.raw.get(), c.bytes, c.files);
    // The frame is already in the socket when the peer goes, and must be heard before the close.
    if (c.frames_heard > 0) listener.raw = OwnedFd();
    ASSERT_TRUE(listener.wait_closed()) << c.what;
    EXPECT_EQ(listener.closed, 1) << c.what;
    EXPECT_EQ(listener.frames.size(), c.frames_heard) << c.what;
    EXPECT_FALSE(listener.socket->open()) << c.what;
    EXPECT_FALSE(listener.socket->send(2, *message)) << c.what;
  }
}

// A peer that stops reading (a web process stopped) while frames keep coming for it: the queue
// stops at its bound and the channel is closed, instead of growing without end.
TEST(ByteSocket, APeerThatDoesNotReadIsClosedOnceTheQueueIsFull) {
  std::optional<SocketPair> ends = byte_socket_pair();
  ASSERT_TRUE(ends);
  int closed = 0;
  ByteSocket host(
      std::move(ends->host), [](ByteFrame) {}, [&] { ++closed; });
  const auto reply = byte_call_reply(false, false, "Command  not allowed by ACL");
  ASSERT_TRUE(reply);
  // The loop ends at the first refused send, which is not counted; the bound of 100 *
  // kMaxQueuedFrames stops it should none be refused. This test does not run the main loop itself,
  // so the close has to be reported from within send.
  std::uint64_t sent = 0;
  while (sent < 100 * kMaxQueuedFrames && host.send(sent + 1, *reply)) ++sent;
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(host.open());
  EXPECT_GE(sent, kMaxQueuedFrames);
  EXPECT_LT(sent, 2 * kMaxQueuedFrames);  // the socket's own room and the queue
}

TEST(ByteSocket, TheCloseHandlerMayDestroyTheSocket) {
  std::optional<SocketPair> ends = byte_socket_pair();
  ASSERT_TRUE(ends);
  std::unique_ptr<ByteSocket> socket;
  // The handler captures the variable, so it can destroy the ByteSocket while that is still
  // calling it. The socket must therefore not touch its own members once the handler returns.
  socket = std::make_unique<ByteSocket>(
      std::move(ends->host), [](ByteFrame) {}, [&] { socket.reset(); });
  ends->page = OwnedFd();
  EXPECT_TRUE(run_main_loop_until([&] { return !socket; }, scaled(seconds(2))));
}

}  // namespace
}  // namespace orvane
