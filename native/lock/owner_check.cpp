/*
 * Asks polkit over the system bus whether this process may carry out an action, and turns the
 * answer into a status code. The purpose picks the action name, the process is described by pid,
 * start time and uid, and one synchronous call waits while the user answers the dialog. The C
 * entry point does this waiting on a detached thread, so its completion arrives on that thread and
 * not on the caller's. Whatever is neither a yes nor a recognised cancellation ends as denied.
 */
#include "native/lock/owner_check.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "native/lock/lock.h"

namespace orvane {
namespace {

constexpr int32_t kOk = 0, kCancelled = 2, kDenied = 3;
// Long enough for a person at the dialog; the call still ends if the agent never answers.
constexpr int kCheckTimeoutMs = 5 * 60 * 1000;

// Field 22 of /proc/self/stat; polkit uses it with the pid to pin the subject to this process.
guint64 process_start_time() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may itself contain spaces or ')', so counting starts after the last ')': "7
  // (a) b) S 1" still gives "S" as field 3.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // After "pid (comm) " the next field is field 3; start time is field 22.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
  }
  return 0;
}

GVariant* subject_of_this_process() {
  GVariantBuilder details;
  g_variant_builder_init(&details, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&details, "{sv}", "pid",
                        g_variant_new_uint32(static_cast<guint32>(getpid())));
  g_variant_builder_add(&details, "{sv}", "start-time", g_variant_new_uint64(process_start_time()));
  g_variant_builder_add(&details, "{sv}", "uid",
                        g_variant_new_int32(static_cast<gint32>(getuid())));
  // The result is a floating variant; the "@(sa{sv})" of the caller's g_variant_new takes it over,
  // so it needs no unref.
  return g_variant_new("(sa{sv})", "unix-process", &details);
}

}  // namespace

const char* owner_check_action(int32_t purpose) {
  switch (purpose) {
    case QX_OWNER_UNLOCK:
      return kUnlockVaultAction;
    case QX_OWNER_LOCK_ON:
      return kLockOnAction;
    case QX_OWNER_LOCK_OFF:
      return kLockOffAction;
    default:
      return nullptr;
  }
}

int32_t owner_check_blocking(int32_t purpose, const std::string& reason) {
  // Only privileged callers may pass details to polkit; the action's message carries the reason.
  (void)reason;
  const char* action = owner_check_action(purpose);
  if (!action) return kDenied;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return kDenied;
  }
  GVariantBuilder no_details;
  g_variant_builder_init(&no_details, G_VARIANT_TYPE("a{ss}"));
  constexpr guint32 kAllowUserInteraction = 1;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority",
      "org.freedesktop.PolicyKit1.Authority", "CheckAuthorization",
      g_variant_new("(@(sa{sv})sa{ss}us)", subject_of_this_process(), action, &no_details,
                    kAllowUserInteraction, ""),
      G_VARIANT_TYPE("((bba{ss}))"), G_DBUS_CALL_FLAGS_NONE, kCheckTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    // The remote name is null for errors raised locally, such as the timeout, and those count as
    // denied.
    gchar* remote = error ? g_dbus_error_get_remote_error(error) : nullptr;
    const bool cancelled =
        remote && std::strcmp(remote, "org.freedesktop.PolicyKit1.Error.Cancelled") == 0;
    g_free(remote);
    g_clear_error(&error);
    return cancelled ? kCancelled : kDenied;
  }
  gboolean authorized = FALSE, challenge = FALSE;
  GVariant* result_details = nullptr;
  g_variant_get(reply, "((bb@a{ss}))", &authorized, &challenge, &result_details);
  const gchar* dismissed = nullptr;
  // The "&s" string points into result_details, so it must be compared before the unref below.
  const bool was_dismissed =
      g_variant_lookup(result_details, "polkit.dismissed", "&s", &dismissed) &&
      std::strcmp(dismissed, "true") == 0;
  g_variant_unref(result_details);
  g_variant_unref(reply);
  if (authorized) return kOk;
  return was_dismissed ? kCancelled : kDenied;
}

}  // namespace orvane

extern "C" void qx_owner_check(int32_t purpose, const char* reason, void* ctx,
                               BridgeCompletion done) {
  // Copied because the thread may still run after the caller has released its string.
  std::string text = reason ? reason : "";
  std::thread([purpose, text = std::move(text), ctx, done] {
    const int32_t status = orvane::owner_check_blocking(purpose, text);
    if (done) done(ctx, status, nullptr, 0);
  }).detach();
}
