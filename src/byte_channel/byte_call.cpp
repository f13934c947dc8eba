/*
 * Packs calls and replies into GVariant tuples and reads them back. Text up to kInlineText travels
 * inside the tuple; longer text goes into a sealed memory file whose descriptor travels in a
 * GUnixFDList, with the tuple holding its index. Reading a request has two stages:
 * read_byte_call_head learns the text's size without reading a file's contents, and
 * read_byte_call_text applies the caller's limit before it reads them. The seals are what let the
 * reader rely on the size it checked.
 */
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

// The last element is the text, either as bytes (ay) or as a descriptor index (h); readers accept
// exactly these two forms.
constexpr const char* kRequestInline = "(ayayayay)";
constexpr const char* kRequestFile = "(ayayayh)";
constexpr const char* kReplyInline = "(bbay)";
constexpr const char* kReplyFile = "(bbh)";

GVariant* byte_string(std::string_view text) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
}

std::string text_of(GVariant* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
  // An empty array may come with a null pointer, which std::string must not be given.
  return std::string(data ? data : "", size);
}

// The file at `handle` of `fds`, duplicated for the caller.
OwnedFd file_at(GUnixFDList* fds, gint32 handle) {
  // The handle comes from the message, so it is checked against the list's length before use.
  if (!fds || handle < 0 || handle >= g_unix_fd_list_get_length(fds)) return OwnedFd();
  return OwnedFd(g_unix_fd_list_get(fds, handle, nullptr));
}

// A byte string inline, or a handle into a new list holding a memory file of it; none when the
// system refused the file.
struct TextPart {
  GVariant* value = nullptr;  // floating
  GUnixFDList* fds = nullptr;
};
std::optional<TextPart> text_part(std::string_view text) {
  // The limit is inclusive here and in read_byte_call_head, so a text of exactly kInlineText bytes
  // is inline on both sides.
  if (text.size() <= kInlineText) return TextPart{byte_string(text), nullptr};
  const OwnedFd file = sealed_memory_file(text);
  if (!file) return std::nullopt;
  GUnixFDList* fds = g_unix_fd_list_new();
  // The list takes its own copy of the descriptor.
  const gint32 handle = g_unix_fd_list_append(fds, file.get(), nullptr);
  if (handle < 0) {
    g_object_unref(fds);
    return std::nullopt;
  }
  return TextPart{g_variant_new_handle(handle), fds};
}

// The bytes of the text part `part` (an inline "ay" or the handle "h" of a file in `fds`) into
// `buffer`; the size, or none when the file cannot be read or either is over `limit`.
std::optional<std::size_t> read_text_part(GVariant* part, GUnixFDList* fds, std::string& buffer,
                                          std::size_t limit) {
  if (g_variant_is_of_type(part, G_VARIANT_TYPE_HANDLE)) {
    const OwnedFd file = file_at(fds, g_variant_get_handle(part));
    return read_memory_file_into(file.get(), buffer, limit);
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_variant_get_fixed_array(part, &size, 1));
  if (size > limit) return std::nullopt;
  if (buffer.size() < size) buffer.resize(size);
  if (size > 0) std::memcpy(buffer.data(), data, size);
  return size;
}

}  // namespace

std::string_view byte_road_text_key(std::string_view command) {
  for (const ByteRoadCommand& entry : kByteRoadCommands) {
    if (entry.name == command) return entry.text_key;
  }
  return {};
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

// Gives up ownership: the caller must close the descriptor, and the destructor finds -1 and does
// nothing.
int OwnedFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

// The result is empty on failure, and a partly written file is closed by its OwnedFd.
OwnedFd sealed_memory_file(std::string_view bytes) {
  OwnedFd fd(memfd_create("orvane-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return fd;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return OwnedFd();
    done += static_cast<std::size_t>(wrote);
  }
  // The seals come after the writing, since F_SEAL_WRITE would refuse it. F_SEAL_SEAL then fixes
  // the set of seals itself.
  if (fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return OwnedFd();
  return fd;
}

std::optional<std::size_t> sealed_file_size(int fd) {
  // Only a file that can no longer change is read: the size read is then the size checked.
  constexpr int kFixed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  // The call fails for descriptors that do not support seals, such as a pipe, so those give none
  // as well.
  const int seals = fd < 0 ? -1 : fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & kFixed) != kFixed) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size < 0) return std::nullopt;
  return static_cast<std::size_t>(info.st_size);
}

std::optional<std::size_t> read_memory_file_into(int fd, std::string& buffer, std::size_t limit) {
  const std::optional<std::size_t> sealed = sealed_file_size(fd);
  if (!sealed || *sealed > limit) return std::nullopt;
  const std::size_t size = *sealed;
  if (buffer.size() < size) buffer.resize(size);
  for (std::size_t done = 0; done < size;) {
    // pread takes its own offset. A duplicated descriptor shares its file position with the
    // writer's, which stands at the end after the writing, so a plain read would find nothing.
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
  // explicit_bzero is used because a compiler may drop a plain memset on memory that is about to
  // be freed.
  explicit_bzero(text.data(), text.size());
}

ByteMessage::ByteMessage(GVariant* parameters, GUnixFDList* fds)
    : parameters_(g_variant_ref_sink(parameters)), fds_(fds) {}

ByteMessage::ByteMessage(ByteMessage&& other) noexcept
    : parameters_(std::exchange(other.parameters_, nullptr)),
      fds_(std::exchange(other.fds_, nullptr)) {}

ByteMessage::~ByteMessage() {
  if (parameters_) g_variant_unref(parameters_);
  if (fds_) g_object_unref(fds_);
}

std::optional<ByteMessage> byte_call_request(std::string_view command, std::string_view key,
                                             std::string_view label, std::string_view text) {
  // Made first because it is the part that can fail; at that point no other variant exists that
  // would need freeing.
  const std::optional<TextPart> part = text_part(text);
  if (!part) return std::nullopt;
  // The tuple takes over the floating children, so they are not released here.
  GVariant* children[] = {byte_string(command), byte_string(key), byte_string(label), part->value};
  return ByteMessage(g_variant_new_tuple(children, 4), part->fds);
}

ByteCallHead::~ByteCallHead() {
  explicit_bzero(inline_text.data(), inline_text.size());
}

std::optional<ByteCallHead> read_byte_call_head(GVariant* parameters, GUnixFDList* fds) {
  // The type is checked first because g_variant_get requires a format that fits the value.
  if (!parameters || !(g_variant_is_of_type(parameters, G_VARIANT_TYPE(kRequestInline)) ||
                       g_variant_is_of_type(parameters, G_VARIANT_TYPE(kRequestFile))))
    return std::nullopt;
  GVariant *command = nullptr, *key = nullptr, *label = nullptr, *text = nullptr;
  // Each "@" yields a new reference to a child, which the loop at the end releases on success and
  // failure alike.
  g_variant_get(parameters, "(@ay@ay@ay@*)", &command, &key, &label, &text);
  std::optional<ByteCallHead> head(std::in_place);
  head->command = text_of(command);
  head->key = text_of(key);
  head->label = text_of(label);
  if (g_variant_is_of_type(text, G_VARIANT_TYPE_HANDLE)) {
    // The head keeps its own duplicate, so the file stays readable after the message and its list
    // are gone.
    head->file = file_at(fds, g_variant_get_handle(text));
    const std::optional<std::size_t> size = sealed_file_size(head->file.get());
    if (size)
      head->text_size = *size;
    else
      head.reset();
  } else {
    head->inline_text = text_of(text);
    head->text_size = head->inline_text.size();
    // A longer inline text is refused, as byte_call_request would have sent it as a file.
    if (head->text_size > kInlineText) head.reset();
  }
  for (GVariant* part : {command, key, label, text}) g_variant_unref(part);
  return head;
}

std::optional<ByteCallRequest> read_byte_call_text(ByteCallHead head, std::size_t limit) {
  // Applies to both forms, and for a file it comes before any memory is set aside for the
  // contents.
  if (head.text_size > limit) return std::nullopt;
  ByteCallRequest request(std::move(head.command), std::move(head.key), std::move(head.label), {});
  if (!head.file) {
    // The swap hands the text over and leaves the head with the request's empty string; both
    // destructors still wipe what they hold.
    std::swap(request.text, head.inline_text);
    return request;
  }
  // The seals and the size are checked again inside. On failure the request's destructor wipes
  // whatever was already read.
  if (!read_memory_file_into(head.file.get(), request.text, limit)) return std::nullopt;
  return request;
}

std::optional<ByteCallRequest> read_byte_call(GVariant* parameters, GUnixFDList* fds,
                                              std::size_t limit) {
  std::optional<ByteCallHead> head = read_byte_call_head(parameters, fds);
  if (!head) return std::nullopt;
  return read_byte_call_text(std::move(*head), limit);
}

std::optional<ByteMessage> byte_call_reply(bool ok, bool json, std::string_view answer) {
  const std::optional<TextPart> part = text_part(answer);
  if (!part) return std::nullopt;
  GVariant* children[] = {g_variant_new_boolean(ok), g_variant_new_boolean(json), part->value};
  return ByteMessage(g_variant_new_tuple(children, 3), part->fds);
}

std::optional<ByteCallReply> read_byte_call_reply(GVariant* parameters, GUnixFDList* fds,
                                                  std::string& buffer) {
  if (!parameters || !(g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyInline)) ||
                       g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyFile))))
    return std::nullopt;
  gboolean ok = FALSE, json = FALSE;
  GVariant* answer = nullptr;
  g_variant_get(parameters, "(bb@*)", &ok, &json, &answer);
  // Replies have no limit of their own, hence SIZE_MAX. The answer is the first `size` bytes of
  // `buffer`, which may be longer.
  const std::optional<std::size_t> size = read_text_part(answer, fds, buffer, SIZE_MAX);
  g_variant_unref(answer);
  if (!size) return std::nullopt;
  return ByteCallReply{ok != FALSE, json != FALSE, *size};
}

}  // namespace orvane
