#include "src/byte_channel/byte_socket.h"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvane {
namespace {

constexpr const char* kFrameType = "(tv)";
// A call or a reply carries at most its one memory file.
constexpr int kMaxFrameFiles = 1;
// Frames read at one wake: a page that floods the socket still leaves the loop its other work.
constexpr int kFramesPerWake = 32;

// The files a received datagram carried, as a list that owns them; null when it had none.
GUnixFDList* files_of(msghdr& message) {
  GUnixFDList* fds = nullptr;
  for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
    if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof(int));
      if (!fds) fds = g_unix_fd_list_new();
      // The list keeps a duplicate; this one is ours to close.
      g_unix_fd_list_append(fds, fd, nullptr);
      ::close(fd);
    }
  }
  return fds;
}

// False when the datagram could not go now (the socket is full: errno EAGAIN) or at all.
bool send_datagram(int socket, const std::string& bytes, GUnixFDList* fds) {
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFrameFiles)] = {};
  const int count = fds ? g_unix_fd_list_get_length(fds) : 0;
  if (count > 0) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * count);
    std::memcpy(CMSG_DATA(header), g_unix_fd_list_peek_fds(fds, nullptr), sizeof(int) * count);
  }
  for (;;) {
    const ssize_t sent = ::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::optional<std::string> frame_bytes(std::uint64_t call_id, const ByteMessage& message) {
  if (!message.parameters()) return std::nullopt;
  GVariant* frame = g_variant_ref_sink(
      g_variant_new("(t@v)", call_id, g_variant_new_variant(message.parameters())));
  const gsize size = g_variant_get_size(frame);
  std::optional<std::string> bytes;
  if (size <= kMaxFrame) {
    bytes.emplace(size, '\0');
    g_variant_store(frame, bytes->data());
  }
  g_variant_unref(frame);
  return bytes;
}

std::optional<ByteFrame> read_frame(std::string_view bytes, GUnixFDList* fds) {
  if (bytes.empty() || bytes.size() > kMaxFrame) {
    if (fds) g_object_unref(fds);
    return std::nullopt;
  }
  // No copy of the bytes, which the caller wipes: they may hold a plain text.
  GVariant* frame = g_variant_ref_sink(g_variant_new_from_data(
      G_VARIANT_TYPE(kFrameType), bytes.data(), bytes.size(), FALSE, nullptr, nullptr));
  // What we send is always in normal form; anything else was cut or made by hand.
  if (!g_variant_is_normal_form(frame)) {
    g_variant_unref(frame);
    if (fds) g_object_unref(fds);
    return std::nullopt;
  }
  guint64 call_id = 0;
  GVariant* parameters = nullptr;
  g_variant_get(frame, kFrameType, &call_id, &parameters);
  g_variant_unref(frame);
  ByteFrame result{call_id, ByteMessage(parameters, fds)};
  g_variant_unref(parameters);  // the message holds its own reference
  return result;
}

std::optional<SocketPair> byte_socket_pair() {
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
  return SocketPair{OwnedFd(ends[0]), OwnedFd(ends[1])};
}

ByteSocket::ByteSocket(OwnedFd fd, FrameHandler on_frame, CloseHandler on_closed)
    : fd_(std::move(fd)),
      on_frame_(std::move(on_frame)),
      on_closed_(std::move(on_closed)),
      incoming_(kMaxFrame + 1, '\0') {
  if (fd_)
    read_source_ = g_unix_fd_add(fd_.get(), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                 &ByteSocket::on_readable, this);
}

ByteSocket::~ByteSocket() {
  if (read_source_) g_source_remove(read_source_);
  if (write_source_) g_source_remove(write_source_);
  for (Outgoing& frame : outbox_) {
    explicit_bzero(frame.bytes.data(), frame.bytes.size());
    if (frame.fds) g_object_unref(frame.fds);
  }
}

bool ByteSocket::send(std::uint64_t call_id, const ByteMessage& message) {
  if (!open()) return false;
  GUnixFDList* fds = message.fds();
  if (fds && g_unix_fd_list_get_length(fds) > kMaxFrameFiles) return false;
  std::optional<std::string> bytes = frame_bytes(call_id, message);
  if (!bytes) return false;
  if (outbox_.empty() && send_datagram(fd_.get(), *bytes, fds)) {
    explicit_bzero(bytes->data(), bytes->size());
    return true;
  }
  if (outbox_.empty() && errno != EAGAIN && errno != EWOULDBLOCK) {
    // The reader hears of a peer that went; this frame alone is not sent.
    explicit_bzero(bytes->data(), bytes->size());
    return false;
  }
  if (outbox_.size() >= kMaxQueuedFrames) {
    explicit_bzero(bytes->data(), bytes->size());
    close_channel();
    return false;
  }
  outbox_.push_back({std::move(*bytes), fds ? G_UNIX_FD_LIST(g_object_ref(fds)) : nullptr});
  if (!write_source_)
    write_source_ = g_unix_fd_add(fd_.get(), G_IO_OUT, &ByteSocket::on_writable, this);
  return true;
}

bool ByteSocket::flush() {
  while (!outbox_.empty()) {
    Outgoing& frame = outbox_.front();
    if (!send_datagram(fd_.get(), frame.bytes, frame.fds))
      return errno == EAGAIN || errno == EWOULDBLOCK;
    explicit_bzero(frame.bytes.data(), frame.bytes.size());
    if (frame.fds) g_object_unref(frame.fds);
    outbox_.pop_front();
  }
  return true;
}

bool ByteSocket::read_ready() {
  for (int frames = 0; frames < kFramesPerWake; ++frames) {
    iovec part{incoming_.data(), incoming_.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFrameFiles)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t got = ::recvmsg(fd_.get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    // Interrupted, the socket is still readable and is read at the next wake.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0) return false;  // the peer closed; no frame is empty
    GUnixFDList* fds = files_of(message);
    const auto size = static_cast<std::size_t>(got);
    // A cut datagram or file list is not a frame (the kernel closed files that had no room),
    // nor is one with more files than a call has: the room is rounded up.
    const bool cut = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 ||
                     (fds && g_unix_fd_list_get_length(fds) > kMaxFrameFiles);
    if (cut && fds) g_object_unref(fds);
    std::optional<ByteFrame> frame =
        cut ? std::nullopt : read_frame(std::string_view(incoming_.data(), size), fds);
    if (!frame) {
      explicit_bzero(incoming_.data(), size);
      return false;
    }
    on_frame_(std::move(*frame));
    frame.reset();
    explicit_bzero(incoming_.data(), size);
  }
  return true;
}

void ByteSocket::close_channel() {
  if (read_source_) g_source_remove(read_source_);
  if (write_source_) g_source_remove(write_source_);
  read_source_ = write_source_ = 0;
  fd_ = OwnedFd();
  // The handler may destroy this socket.
  const CloseHandler on_closed = std::move(on_closed_);
  on_closed_ = nullptr;
  if (on_closed) on_closed();
}

gboolean ByteSocket::on_readable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<ByteSocket*>(data);
  // A peer that went is heard as the end of its frames (or an error), so the frames it sent
  // before are all read first.
  if (self->read_ready()) return G_SOURCE_CONTINUE;
  self->read_source_ = 0;
  self->close_channel();
  return G_SOURCE_REMOVE;
}

gboolean ByteSocket::on_writable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<ByteSocket*>(data);
  if (!self->flush()) {
    self->write_source_ = 0;
    self->close_channel();
    return G_SOURCE_REMOVE;
  }
  if (!self->outbox_.empty()) return G_SOURCE_CONTINUE;
  self->write_source_ = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace orvane
