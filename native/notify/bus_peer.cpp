#include "native/notify/bus_peer.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace orvane {
namespace {

// The SHA-256 of an executable, read through /proc so that a replaced or removed file still
// reads as the program that runs.
std::optional<std::string> program_digest(const std::string& exe) {
  const int fd = ::open(exe.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  std::optional<std::string> out;
  for (;;) {
    guchar chunk[1 << 16];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) break;
    if (n == 0) {
      out = g_checksum_get_string(sum);
      break;
    }
    g_checksum_update(sum, chunk, n);
  }
  g_checksum_free(sum);
  ::close(fd);
  return out;
}

const std::optional<std::string>& own_digest() {
  static const std::optional<std::string> digest = program_digest("/proc/self/exe");
  return digest;
}

// The versions folder of a program installed as <root>/versions/<version>/bin/orvane, so that
// the versions of one install (an update's new one beside the old one still running) know
// each other; none outside that layout.
std::optional<std::filesystem::path> versions_folder(const std::string& exe) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink(exe, error);
  if (error) return std::nullopt;
  const std::filesystem::path versions = program.parent_path().parent_path().parent_path();
  if (program.parent_path().filename() != "bin" || versions.filename() != "versions")
    return std::nullopt;
  return versions;
}

bool same_program(guint32 uid, guint32 pid) {
  if (uid != getuid() || pid == 0) return false;
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  if (const auto ours = versions_folder("/proc/self/exe"); ours && ours == versions_folder(exe))
    return true;
  return own_digest() && program_digest(exe) == own_digest();
}

}  // namespace

void check_bus_peer(GDBusConnection* bus, const std::string& sender,
                    std::function<void(bool)> done) {
  using Done = std::function<void(bool)>;
  g_dbus_connection_call(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionCredentials", g_variant_new("(s)", sender.c_str()), G_VARIANT_TYPE("(a{sv})"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> answer(static_cast<Done*>(data));
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (!reply) return (*answer)(false);
        GVariant* credentials = g_variant_get_child_value(reply, 0);
        guint32 uid = 0, pid = 0;
        const bool known = g_variant_lookup(credentials, "UnixUserID", "u", &uid) &&
                           g_variant_lookup(credentials, "ProcessID", "u", &pid);
        g_variant_unref(credentials);
        g_variant_unref(reply);
        (*answer)(known && same_program(uid, pid));
      },
      new Done(std::move(done)));
}

}  // namespace orvane
