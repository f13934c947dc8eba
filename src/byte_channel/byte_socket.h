#pragma once
// The byte road's own channel between the web-process extension and the host: one end each of
// a SOCK_SEQPACKET socket pair, which the host hands over in the reply to kByteSocketMessage.
// A frame is one datagram: the call id and the same parameters a byte-call message carries
// (byte_call.h), its memory file passed beside it as SCM_RIGHTS. It spares the four trips
// through the engine's own message channel that a seal and an open cost on the message road.
//
//   frame    (t id, v parameters)   in GVariant normal form; at most kMaxFrame bytes, one file
//
// Frames are read and written on the default main context, never blocking: a ByteSocket is
// made, used and destroyed on the main thread only.
#include <gio/gunixfdlist.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "src/byte_channel/byte_call.h"

namespace orvane {

// The extension asks for the channel with this message, its parameter the page's id ("t"); the
// reply carries the extension's end as the only file of its list, or no file when the host
// refused.
inline constexpr const char* kByteSocketMessage = "orvane-byte-socket";

// A text larger than kInlineText goes in a memory file, so a frame stays far below this.
inline constexpr std::size_t kMaxFrame = 64 * 1024;

// How many frames may wait for a peer that does not read before it is taken for gone: far more
// than the calls a page has open at once.
inline constexpr std::size_t kMaxQueuedFrames = 4096;

// One call or its reply as it travels over the socket.
struct ByteFrame {
  std::uint64_t call_id = 0;
  ByteMessage message;
};

// The bytes of one frame; none when they would be more than kMaxFrame. The file list of
// `message` goes beside them.
std::optional<std::string> frame_bytes(std::uint64_t call_id, const ByteMessage& message);
// The frame in `bytes`, with `fds` (taken; may be null) as its file list; none when the bytes
// are not a whole frame in normal form or are more than kMaxFrame. The frame refers to
// `bytes`, which must outlive it.
std::optional<ByteFrame> read_frame(std::string_view bytes, GUnixFDList* fds);

// Two connected ends of a new socket pair, close-on-exec; none when the system refused.
struct SocketPair {
  OwnedFd host;
  OwnedFd page;
};
std::optional<SocketPair> byte_socket_pair();

// One end of the channel. Calls `on_frame` for each frame the peer sends and `on_closed` once
// when the peer goes, errs, or sends what is not a frame; after that nothing more is sent or
// read. `on_closed` may destroy the socket, `on_frame` may not; a frame lasts only until
// `on_frame` returns, when the bytes it refers to are wiped.
class ByteSocket {
 public:
  using FrameHandler = std::function<void(ByteFrame)>;
  using CloseHandler = std::function<void()>;

  ByteSocket(OwnedFd fd, FrameHandler on_frame, CloseHandler on_closed);
  ByteSocket(const ByteSocket&) = delete;
  ByteSocket& operator=(const ByteSocket&) = delete;
  ~ByteSocket();

  // Sends the frame now, or queues it while the socket is full; false when it cannot go at all
  // (too large, the socket closed). A peer that leaves kMaxQueuedFrames unread is not reading:
  // the channel is closed then, with `on_closed`, from inside this call.
  bool send(std::uint64_t call_id, const ByteMessage& message);
  bool open() const { return fd_.get() >= 0; }

 private:
  struct Outgoing {
    std::string bytes;  // wiped once sent: it may hold a plain text
    GUnixFDList* fds;   // owned; may be null
  };
  static gboolean on_readable(gint fd, GIOCondition condition, gpointer self);
  static gboolean on_writable(gint fd, GIOCondition condition, gpointer self);
  // False when the socket failed.
  bool read_ready();
  bool flush();
  void close_channel();

  OwnedFd fd_;
  FrameHandler on_frame_;
  CloseHandler on_closed_;
  guint read_source_ = 0;
  guint write_source_ = 0;
  std::deque<Outgoing> outbox_;
  std::string incoming_;  // one datagram's room, wiped after each frame
};

}  // namespace orvane
