#include "src/byte_channel/byte_call.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvane {
namespace {

constexpr const char* kRequestType = "(ayayayh)";
constexpr const char* kReplyType = "(bbh)";

GVariant* byte_string(std::string_view text) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
}

std::string text_of(GVariant* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
  return std::string(data ? data : "", size);
}

// The file at `handle` of `fds`, duplicated for the caller.
OwnedFd file_at(GUnixFDList* fds, gint32 handle) {
  if (!fds || handle < 0 || handle >= g_unix_fd_list_get_length(fds)) return OwnedFd();
  return OwnedFd(g_unix_fd_list_get(fds, handle, nullptr));
}

}  // namespace

std::string_view byte_road_text_key(std::string_view command) {
  for (const ByteRoadCommand& entry : kByteRoadCommands) {
    if (entry.name == command) return entry.text_key;
  }
  return {};
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

int OwnedFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

OwnedFd sealed_memory_file(std::string_view bytes) {
  OwnedFd fd(memfd_create("orvane-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return fd;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return OwnedFd();
    done += static_cast<std::size_t>(wrote);
  }
  if (fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return OwnedFd();
  return fd;
}

std::optional<std::size_t> read_memory_file_into(int fd, std::string& buffer, std::size_t limit) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size < 0 ||
      static_cast<std::size_t>(info.st_size) > limit)
    return std::nullopt;
  const auto size = static_cast<std::size_t>(info.st_size);
  if (buffer.size() < size) buffer.resize(size);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::pread(fd, buffer.data() + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;  // shrunk while read
    done += static_cast<std::size_t>(got);
  }
  return size;
}

std::optional<std::string> read_memory_file(int fd, std::size_t limit) {
  std::string bytes;
  const std::optional<std::size_t> size = read_memory_file_into(fd, bytes, limit);
  if (!size) return std::nullopt;
  bytes.resize(*size);
  return bytes;
}

ByteCallRequest::ByteCallRequest(std::string command, std::string key, std::string label,
                                 std::string text)
    : command(std::move(command)),
      key(std::move(key)),
      label(std::move(label)),
      text(std::move(text)) {}

ByteCallRequest::~ByteCallRequest() {
  explicit_bzero(text.data(), text.size());
}

GVariant* byte_call_parameters(std::string_view command, std::string_view key,
                               std::string_view label, gint32 handle) {
  return g_variant_new("(@ay@ay@ayh)", byte_string(command), byte_string(key), byte_string(label),
                       handle);
}

std::optional<ByteCallRequest> read_byte_call(GVariant* parameters, GUnixFDList* fds,
                                              std::size_t limit) {
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kRequestType)))
    return std::nullopt;
  GVariant *command = nullptr, *key = nullptr, *label = nullptr;
  gint32 handle = -1;
  g_variant_get(parameters, "(@ay@ay@ayh)", &command, &key, &label, &handle);
  ByteCallRequest request(text_of(command), text_of(key), text_of(label), {});
  g_variant_unref(command);
  g_variant_unref(key);
  g_variant_unref(label);
  const OwnedFd file = file_at(fds, handle);
  std::optional<std::string> text = read_memory_file(file.get(), limit);
  if (!text) return std::nullopt;
  request.text = std::move(*text);
  return request;
}

bool byte_call_reply(bool ok, bool json, int answer, GVariant** parameters, GUnixFDList** fds) {
  GUnixFDList* list = g_unix_fd_list_new();
  // The list takes its own copy of the descriptor.
  const gint32 handle = g_unix_fd_list_append(list, answer, nullptr);
  if (handle < 0) {
    g_object_unref(list);
    return false;
  }
  *parameters = g_variant_new(kReplyType, ok, json, handle);
  *fds = list;
  return true;
}

std::optional<ByteCallReplyFile> read_byte_call_reply(GVariant* parameters, GUnixFDList* fds) {
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyType)))
    return std::nullopt;
  gboolean ok = FALSE, json = FALSE;
  gint32 handle = -1;
  g_variant_get(parameters, kReplyType, &ok, &json, &handle);
  OwnedFd file = file_at(fds, handle);
  if (!file) return std::nullopt;
  return ByteCallReplyFile{ok != FALSE, json != FALSE, std::move(file)};
}

}  // namespace orvane
