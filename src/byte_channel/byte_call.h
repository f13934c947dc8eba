#pragma once
// The byte road of a page call, shared by the host and the web-process extension: the one
// large text of a call (the text to seal, the blob to open) and its answer travel as raw bytes
// in a sealed memory file passed beside a small user message, instead of as a JSC value that
// the script message would copy and convert several times. GLib only; any thread.
//
//   request  (ay cmd, ay key, ay label, h text)   cmd, key and label as their UTF-8 bytes
//   reply    (b ok, b json, h answer)             answer: the text, or JSON text when json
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
// The whole content of a memory file, read from offset 0, at most `limit` bytes; none when it
// is larger, cannot be read, or changes size while read.
std::optional<std::string> read_memory_file(int fd, std::size_t limit);
// The same into `buffer` (grown when too small, never shrunk); the size read, or none.
std::optional<std::size_t> read_memory_file_into(int fd, std::string& buffer,
                                                 std::size_t limit = SIZE_MAX);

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

// The parameters of a request whose text is the file at `handle` of its fd list.
GVariant* byte_call_parameters(std::string_view command, std::string_view key,
                               std::string_view label, gint32 handle);
// A request as the host receives it; none when the parameters are not of the request's type or
// the text is not a readable file of at most `limit` bytes.
std::optional<ByteCallRequest> read_byte_call(GVariant* parameters, GUnixFDList* fds,
                                              std::size_t limit);

// Reply parameters for an answer already in a memory file, and the file list they point into;
// false when the list refused the file. On success the caller owns *parameters (floating) and
// *fds.
bool byte_call_reply(bool ok, bool json, int answer, GVariant** parameters, GUnixFDList** fds);

// The reply's flags and the fd of its answer (owned by the caller); none when the parameters
// are not of the reply's type.
struct ByteCallReplyFile {
  bool ok = false;
  bool json = false;
  OwnedFd answer;
};
std::optional<ByteCallReplyFile> read_byte_call_reply(GVariant* parameters, GUnixFDList* fds);

}  // namespace orvane
