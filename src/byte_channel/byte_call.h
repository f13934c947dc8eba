#pragma once
// The byte road of a page call, shared by the host and the web-process extension: the one
// large text of a call (the text to seal, the blob to open) and its answer travel as raw bytes
// instead of as a JSC value that the script message would copy and convert several times. A
// text of up to kInlineText bytes goes in the user message itself; a larger one in a sealed
// memory file passed beside it. GLib only; any thread.
//
//   request  (ay cmd, ay key, ay label, ay text | h text)   cmd, key and label as UTF-8 bytes
//   reply    (b ok, b json, ay answer | h answer)            answer: the text, or JSON when json
#include <gio/gunixfdlist.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr const char* kByteCallMessage = "orvane-byte-call";

// The commands that take this road and the argument key their large text goes under; every
// other argument of theirs is `label`.
struct ByteRoadCommand {
  std::string_view name;
  std::string_view text_key;
};
inline constexpr ByteRoadCommand kByteRoadCommands[] = {
    {"vault_seal", "plain"},
    {"vault_open", "blob"},
};
// The text key of a byte-road command; empty for any other name (exact bytes).
std::string_view byte_road_text_key(std::string_view command);

// A file descriptor owned by one holder.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd();

  int get() const { return fd_; }
  int release();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A memory file holding `bytes`, sealed against any change, so a reader that maps it can
// never be cut short. Invalid when the system refused.
OwnedFd sealed_memory_file(std::string_view bytes);
// The size of a memory file sealed against change; none for any other file.
std::optional<std::size_t> sealed_file_size(int fd);
// The whole content of a memory file, read from offset 0, at most `limit` bytes; none when it
// is larger, is not sealed against change, or cannot be read.
std::optional<std::string> read_memory_file(int fd, std::size_t limit);
// The same into `buffer` (grown when too small, never shrunk); the size read, or none.
std::optional<std::size_t> read_memory_file_into(int fd, std::string& buffer,
                                                 std::size_t limit = SIZE_MAX);

// Up to this size a text is copied into the message: making, passing and reading a memory file
// costs more than the copy, which the message's own channel still carries in one piece.
inline constexpr std::size_t kInlineText = 4096;

// The text may be the page's plain text: it is wiped when the request goes.
struct ByteCallRequest {
  std::string command;
  std::string key;
  std::string label;
  std::string text;

  ByteCallRequest(std::string command, std::string key, std::string label, std::string text);
  ByteCallRequest(ByteCallRequest&&) = default;
  ByteCallRequest& operator=(ByteCallRequest&&) = default;
  ~ByteCallRequest();
};

// The parameters of one message (a full reference) and the file list its text is in, which is
// null for a text carried inline.
class ByteMessage {
 public:
  ByteMessage(GVariant* parameters, GUnixFDList* fds);  // sinks a floating `parameters`
  ByteMessage(ByteMessage&& other) noexcept;
  ByteMessage& operator=(ByteMessage&&) = delete;
  ByteMessage(const ByteMessage&) = delete;
  ByteMessage& operator=(const ByteMessage&) = delete;
  ~ByteMessage();

  GVariant* parameters() const { return parameters_; }
  GUnixFDList* fds() const { return fds_; }

 private:
  GVariant* parameters_;
  GUnixFDList* fds_;
};

// A request carrying `text` inline or in a memory file by its size; none when the system
// refused the file.
std::optional<ByteMessage> byte_call_request(std::string_view command, std::string_view key,
                                             std::string_view label, std::string_view text);
// A request as the host first reads it: everything but its text, which stays where it came,
// and the text's size, known without reading it (a file's from its size; the file is sealed).
// So the key, the page and the command are checked, and an oversize text refused, before a
// byte of the text is read or held.
struct ByteCallHead {
  std::string command;
  std::string key;
  std::string label;
  std::size_t text_size = 0;
  OwnedFd file;             // the text's memory file; invalid for a text carried inline
  std::string inline_text;  // the text when inline: at most kInlineText bytes

  ByteCallHead() = default;
  ByteCallHead(ByteCallHead&&) = default;
  ByteCallHead& operator=(ByteCallHead&&) = default;
  ~ByteCallHead();
};
// None when the parameters are of neither request type, an inline text is longer than
// kInlineText, or the text's file is missing or not sealed against change.
std::optional<ByteCallHead> read_byte_call_head(GVariant* parameters, GUnixFDList* fds);
// The request with its text read (from its file: blocking, for a worker); none when the text
// is larger than `limit` or cannot be read.
std::optional<ByteCallRequest> read_byte_call_text(ByteCallHead head, std::size_t limit);
// Both steps at once.
std::optional<ByteCallRequest> read_byte_call(GVariant* parameters, GUnixFDList* fds,
                                              std::size_t limit);

// A reply carrying `answer` inline or in a memory file by its size; none when the system
// refused the file.
std::optional<ByteMessage> byte_call_reply(bool ok, bool json, std::string_view answer);

// The reply's flags and the size of its answer, which read_byte_call_reply put at the start of
// the caller's buffer.
struct ByteCallReply {
  bool ok = false;
  bool json = false;
  std::size_t size = 0;
};
// The reply read, its answer into `buffer` (grown when too small, never shrunk); none when the
// parameters are of neither reply type or the answer file cannot be read.
std::optional<ByteCallReply> read_byte_call_reply(GVariant* parameters, GUnixFDList* fds,
                                                  std::string& buffer);

}  // namespace orvane
