/*
 * Decodes a base64 payload and stores it as a new file, answering with the stored name or a
 * failure. save_download_into checks the data before it touches the disk, picks a free name,
 * writes to a hidden part file in the same folder and moves that into place last. Once the part
 * file exists, each failing step removes it, and errno is saved before the cleanup calls that
 * could change it.
 */
#include "src/downloads/save_download.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "native/core/strict_base64.h"
#include "native/misc/qx_misc.h"
#include "src/downloads/download_names.h"

namespace orvane {
namespace {

CommandResult write_failed(int error) {
  return CommandResult::failure(std::string("write failed: ") + std::strerror(error));
}

// A hidden name of our own beside the final one, created exclusively.
int create_hidden_part(const std::string& folder, std::string& path) {
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Two 32-bit values at eight hex digits each, plus the terminator.
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
    path = folder + "/.orvane-" + suffix + ".part";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name collision is worth another attempt; other errors go back at once with errno
    // intact for the caller.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, const uint8_t* data, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked, so the loop goes on with the rest; an interrupted
    // call is simply repeated.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Moves the finished file under its name, failing when anything is there: a rename that
// refuses to replace, or, where the file system lacks one, a hard link.
bool place_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean that the flag or the call is not supported; others, such as EEXIST, are
  // final. link also refuses an existing target.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

std::optional<std::string> downloads_folder() {
  char buffer[4096];
  if (!qx_downloads_folder(buffer, sizeof buffer)) return std::nullopt;
  return std::string(buffer);
}

CommandResult save_download_into(const std::optional<std::string>& folder, std::string_view name,
                                 std::string_view data_base64, const PathTaken& taken) {
  // Measured before decoding, so an oversized text costs no further memory. The largest allowed
  // file, 209,715,200 bytes, needs 279,620,268 characters and fits.
  if (data_base64.size() > kSaveDownloadMaxBase64) return CommandResult::failure(StatusCode::size);
  auto data = base64_decode_strict(data_base64);
  if (!data) return CommandResult::failure(StatusCode::bad_data);
  if (!folder || folder->empty()) return CommandResult::failure(StatusCode::no_downloads_folder);
  // The encoded limit alone is too loose: 280,000,000 characters can hold 210,000,000 bytes. Empty
  // data gets the same answer.
  if (data->empty() || data->size() > kSaveDownloadMaxBytes)
    return CommandResult::failure(StatusCode::size);

  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error || !std::filesystem::is_directory(*folder, error))
    return CommandResult::failure(StatusCode::no_downloads_folder);

  const std::string clean = clean_download_name(name);
  const std::string path = choose_free_download_path(*folder, clean, taken);

  std::string part;
  const int fd = create_hidden_part(*folder, part);
  if (fd < 0) return write_failed(errno);
  const bool written = write_all(fd, data->data(), data->size());
  const int write_error = errno;
  // Frees what may be some 200 MB early; clear alone would keep the capacity.
  data->clear();
  data->shrink_to_fit();
  if (!written) {
    ::close(fd);
    ::unlink(part.c_str());
    return write_failed(write_error);
  }
  // Some file systems report a failed write only at close, so the move waits for its result.
  if (::close(fd) != 0) {
    const int close_error = errno;
    ::unlink(part.c_str());
    return write_failed(close_error);
  }
  if (!place_without_replacing(part, path)) {
    const int place_error = errno;
    ::unlink(part.c_str());
    return write_failed(place_error);
  }
  // May differ from the proposed name, through cleaning or numbering, so the caller needs it back.
  return CommandResult::success(std::filesystem::path(path).filename().string());
}

}  // namespace orvane
