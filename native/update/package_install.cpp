/*
 * Installs a version by unpacking a tar.gz from memory into a hidden folder beside the installed
 * ones, flushing it, and renaming it into place. A new `current` link is then made under a
 * temporary name and renamed over the old one, so a reader finds either the old link or the new
 * one. The order matters: the contents are flushed before the folder gets its final name, and that
 * name is flushed before the link points at it. Old versions are removed last, when the switch has
 * already succeeded.
 */
#include "native/update/package_install.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

namespace orvane {
namespace fs = std::filesystem;
namespace {

// Lets unique_ptr free the reader on each early return of unpack.
struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

Status failed(std::string error) {
  return Status::failure(std::move(error));
}

// Syncing a directory makes the renames inside it durable, which syncing the files in it does not
// do.
bool sync_path(const fs::path& path, int flags) {
  Fd fd(::open(path.c_str(), flags | O_CLOEXEC));
  return fd.fd >= 0 && ::fsync(fd.fd) == 0;
}

std::string random_suffix() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 35);
  std::string out;
  for (int i = 0; i < 12; ++i) out.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[digit(device)]);
  return out;
}

// A member path that stays inside the folder it is unpacked into: relative, no "." or ".."
// parts, no empty parts except one trailing slash of a directory.
std::optional<fs::path> member_path(const char* name) {
  if (!name || !*name) return std::nullopt;
  std::string text = name;
  if (text.rfind("./", 0) == 0) text.erase(0, 2);
  while (!text.empty() && text.back() == '/') text.pop_back();
  if (text.empty() || text.front() == '/') return std::nullopt;
  fs::path path;
  size_t start = 0;
  // For "bin/orvane" (10 characters) the first part ends at 3 and the next starts at 4; there find
  // gives npos, min turns it into 10, and start becomes 11, which ends the loop.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('/', start), text.size());
    const std::string part = text.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    path /= part;
    start = end + 1;
  }
  return path;
}

// Writes the data of the entry whose header was read last. The result is an error text, empty on
// success; a partly written file is left for install_package to remove with the whole folder.
std::string write_member(archive* a, const fs::path& target, bool executable) {
  // O_EXCL makes a second entry with the same path fail instead of overwriting the first, and
  // O_NOFOLLOW refuses a link at the target.
  Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               executable ? 0755 : 0644));
  if (fd.fd < 0) return "cannot create " + target.filename().string();
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  la_int64_t written = 0;
  for (;;) {
    const int status = archive_read_data_block(a, &block, &size, &offset);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return std::string("package is damaged: ") + archive_error_string(a);
    // Blocks must follow each other without a gap. If 4096 bytes are written and the next block
    // says offset 8192, there is a hole, and writing on would put the data in the wrong place.
    if (offset != written) return "package holds a sparse file";
    const auto* bytes = static_cast<const char*>(block);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    for (size_t done = 0; done < size;) {
      const ssize_t n = ::write(fd.fd, bytes + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return "cannot write " + target.filename().string();
      }
      done += static_cast<size_t>(n);
    }
    written += static_cast<la_int64_t>(size);
  }
  // Modes are ours, whatever the package says: 0755 for programs, 0644 for the rest.
  if (::fchmod(fd.fd, executable ? 0755 : 0644) != 0) {
    return "cannot write " + target.filename().string();
  }
  return {};
}

// Unpacks into `into` (an empty folder). An error text, or empty on success.
std::string unpack(const uint8_t* package, size_t size, const fs::path& into) {
  std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), package, size) != ARCHIVE_OK) {
    return "package is not a tar.gz archive";
  }
  // The directories made so far, as paths relative to `into`. A path counts as a usable parent
  // only when it is in this set.
  std::set<fs::path> directories;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK)
      return std::string("package is damaged: ") + archive_error_string(a.get());
    const char* name = archive_entry_pathname(entry);
    if (name && (std::string_view(name) == "." || std::string_view(name) == "./")) {
      continue;  // the package's own top folder
    }
    const auto path = member_path(name);
    if (!path) return "package holds an unsafe path";
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) {
      return "package holds a link: " + path->string();
    }
    const mode_t type = archive_entry_filetype(entry);
    if (type != AE_IFDIR && type != AE_IFREG) {
      return "package holds a special file: " + path->string();
    }
    // Parents must be directories this package made, so nothing is written through a link.
    // A package need not list its folders: the missing ones are made, outermost first.
    std::vector<fs::path> missing;
    // For a/b/c.txt with nothing made yet this collects a/b, then a. The walk stops at the first
    // known directory, and the reversed loop below makes a before a/b.
    for (fs::path parent = path->parent_path(); !parent.empty() && !directories.count(parent);
         parent = parent.parent_path())
      missing.push_back(parent);
    for (auto parent = missing.rbegin(); parent != missing.rend(); ++parent) {
      std::error_code ec;
      fs::create_directory(into / *parent, ec);
      if (ec || fs::is_symlink(fs::symlink_status(into / *parent)))
        return "cannot unpack " + parent->string();
      fs::permissions(into / *parent, fs::perms(0755), ec);
      directories.insert(*parent);
    }
    if (type == AE_IFDIR) {
      // A directory may be listed twice, or after a file inside it already caused it to be made.
      if (directories.count(*path)) continue;
      if (::mkdir((into / *path).c_str(), 0755) != 0) return "cannot unpack " + path->string();
      ::chmod((into / *path).c_str(), 0755);
      directories.insert(*path);
      continue;
    }
    // One execute bit for owner, group or others is enough: 0700 & 0111 is 0100, so the file gets
    // 0755, while 0644 & 0111 is 0 and gives 0644.
    const bool executable = (archive_entry_perm(entry) & 0111) != 0;
    if (std::string error = write_member(a.get(), into / *path, executable); !error.empty()) {
      return error;
    }
  }
  const fs::path program = into / "bin" / "orvane";
  // symlink_status does not follow links, so bin/orvane must itself be a regular file.
  if (!fs::is_regular_file(fs::symlink_status(program))) return "package has no bin/orvane";
  return {};
}

// One flush of the whole file system holding the new version: far cheaper than a flush per
// file, and everything unpacked is on disk before `current` can point at it.
bool sync_tree(const fs::path& root) {
  Fd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.fd >= 0 && ::syncfs(fd.fd) == 0;
}

// The link's target is read, not followed: versions/1.4.2 gives "1.4.2". None when `current` is
// absent or is not a link.
std::optional<std::string> current_version(const fs::path& root) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(root / "current", ec);
  if (ec) return std::nullopt;
  return target.filename().string();
}

// The folder is listed in full before the first removal, because changing a directory during
// iteration leaves it unspecified what the iterator sees. Leftover .incoming-* folders go too,
// since their names are not in `keep`.
void prune(const fs::path& versions, const std::set<std::string>& keep) {
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (const auto& entry : fs::directory_iterator(versions, ec)) {
    const std::string name = entry.path().filename().string();
    if (!keep.count(name)) doomed.push_back(entry.path());
  }
  for (const auto& path : doomed) fs::remove_all(path, ec);
}

}  // namespace

std::optional<fs::path> install_root_of(const fs::path& executable) {
  // <root>/versions/<v>/bin/orvane
  const fs::path bin = executable.parent_path();
  const fs::path version = bin.parent_path();
  const fs::path versions = version.parent_path();
  const fs::path root = versions.parent_path();
  // A relative path such as versions/1.4.2/bin/orvane has matching names but leaves an empty root,
  // and is refused.
  if (executable.filename() != "orvane" || bin.filename() != "bin" ||
      versions.filename() != "versions" || root.empty()) {
    return std::nullopt;
  }
  if (!fs::is_symlink(fs::symlink_status(root / "current"))) return std::nullopt;
  // An install creates and renames entries in both folders: the link in the root, the version
  // folders in versions.
  if (::access(root.c_str(), W_OK) != 0 || ::access(versions.c_str(), W_OK) != 0) {
    return std::nullopt;
  }
  return root;
}

Status install_package(const fs::path& root, const std::string& version, const uint8_t* package,
                       size_t size, const std::string& running_version, const InstallFault& fault) {
  const auto fails = [&](InstallStep step) { return fault && fault(step); };
  // The version becomes a folder name, so it must be a single path part. Refusing a leading dot
  // also keeps it apart from the .incoming-* names.
  if (version.empty() || version == "." || version == ".." ||
      version.find('/') != std::string::npos || version.front() == '.') {
    return failed("bad version");
  }
  const fs::path versions = root / "versions";
  std::error_code ec;
  fs::create_directories(versions, ec);
  if (ec) return failed("cannot create " + versions.string());
  // The folder lies inside versions so that the later rename stays on one file system, where it
  // moves the whole tree in one step.
  const fs::path incoming = versions / (".incoming-" + random_suffix());
  if (::mkdir(incoming.c_str(), 0755) != 0) return failed("cannot create the incoming folder");
  // For failures while the incoming folder still has its temporary name; after the rename there is
  // nothing of that name to remove.
  const auto abandon = [&](std::string error) {
    fs::remove_all(incoming, ec);
    return failed(std::move(error));
  };

  std::string error =
      fails(InstallStep::unpack) ? "cannot unpack" : unpack(package, size, incoming);
  if (!error.empty()) return abandon(error);
  if (fails(InstallStep::sync) || !sync_tree(incoming))
    return abandon("cannot sync the new version");

  const fs::path placed = versions / version;
  // Read before the switch, because it decides whether the version is in use and later what prune
  // keeps.
  const std::optional<std::string> previous = current_version(root);
  if (fs::exists(fs::symlink_status(placed))) {
    // A version installed before (and not current) is replaced by this copy.
    if (previous == version || running_version == version) {
      return abandon("version " + version + " is in use");
    }
    // rename cannot replace a directory that has files in it, so the old copy must go first.
    fs::remove_all(placed, ec);
  }
  if (fails(InstallStep::place) || ::rename(incoming.c_str(), placed.c_str()) != 0) {
    return abandon("cannot move the new version into place");
  }
  // From here on a failure leaves the placed folder behind. It is not current, and a later install
  // of the same version replaces it.
  if (!sync_path(versions, O_RDONLY | O_DIRECTORY))
    return failed("cannot sync the versions folder");

  // symlink cannot replace an existing name, so the link is made beside `current` and renamed over
  // it.
  const fs::path next_link = root / (".current-" + random_suffix());
  if (fails(InstallStep::link) ||
      ::symlink((fs::path("versions") / version).c_str(), next_link.c_str()) != 0) {
    return failed("cannot link the new version");
  }
  if (fails(InstallStep::switch_current) ||
      ::rename(next_link.c_str(), (root / "current").c_str()) != 0) {
    fs::remove(next_link, ec);
    return failed("cannot switch to the new version");
  }
  sync_path(root, O_RDONLY | O_DIRECTORY);

  // The switch is done, so skipping the removal still counts as success.
  if (!fails(InstallStep::prune)) {
    // The running version can differ from the current one: running 1.1 with 1.2 current and 1.3
    // being installed keeps all three.
    std::set<std::string> keep = {version, running_version};
    if (previous) keep.insert(*previous);
    prune(versions, keep);
  }
  return Status::ok();
}

}  // namespace orvane
