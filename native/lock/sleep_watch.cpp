// The watcher for sleep, screen lock and session switch. Every subscription is made from the
// main context, so every signal is delivered there too. Subscriptions live for the process.
#include <gio/gio.h>
#include <unistd.h>

#include <initializer_list>

#include "native/lock/lock.h"

namespace {

using Callback = void (*)(int32_t);
constexpr int32_t kWillSleep = 1;
constexpr int32_t kSessionResigned = 2;

void on_prepare_for_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer user_data) {
  gboolean starting = FALSE;
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
    g_variant_get(parameters, "(b)", &starting);
  if (starting) reinterpret_cast<Callback>(user_data)(kWillSleep);
}

void on_session_lock(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant*, gpointer user_data) {
  reinterpret_cast<Callback>(user_data)(kSessionResigned);
}

void on_session_properties(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer user_data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
  const gchar* interface = nullptr;
  GVariant* changed = nullptr;
  g_variant_get(parameters, "(&s@a{sv}@as)", &interface, &changed, nullptr);
  gboolean active = TRUE;
  const bool has_active = g_strcmp0(interface, "org.freedesktop.login1.Session") == 0 &&
                          g_variant_lookup(changed, "Active", "b", &active);
  g_variant_unref(changed);
  if (has_active && !active) reinterpret_cast<Callback>(user_data)(kSessionResigned);
}

void on_screensaver_active(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer user_data) {
  gboolean active = FALSE;
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
    g_variant_get(parameters, "(b)", &active);
  if (active) reinterpret_cast<Callback>(user_data)(kSessionResigned);
}

void subscribe_session(GDBusConnection* system, const gchar* session_path, Callback cb) {
  g_dbus_connection_signal_subscribe(
      system, "org.freedesktop.login1", "org.freedesktop.login1.Session", "Lock", session_path,
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_session_lock, reinterpret_cast<gpointer>(cb), nullptr);
  g_dbus_connection_signal_subscribe(
      system, "org.freedesktop.login1", "org.freedesktop.DBus.Properties", "PropertiesChanged",
      session_path, "org.freedesktop.login1.Session", G_DBUS_SIGNAL_FLAGS_NONE,
      on_session_properties, reinterpret_cast<gpointer>(cb), nullptr);
}

struct SessionLookup {
  GDBusConnection* system;
  Callback cb;
};

void call_manager(SessionLookup* lookup, const gchar* method, GVariant* args,
                  GAsyncReadyCallback done) {
  g_dbus_connection_call(lookup->system, "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.login1.Manager", method, args, G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, done, lookup);
}

// Subscribes to the session in the reply, if any. Without a session of our own there is no lock
// or switch signal to follow; sleep still is. The system connection is kept for the life of the
// process: the subscriptions need it.
bool subscribe_from_reply(GObject* source, GAsyncResult* result, SessionLookup* lookup) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (!reply) return false;
  const gchar* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  subscribe_session(lookup->system, path, lookup->cb);
  g_variant_unref(reply);
  return true;
}

void on_session_by_id(GObject* source, GAsyncResult* result, gpointer user_data) {
  auto* lookup = static_cast<SessionLookup*>(user_data);
  subscribe_from_reply(source, result, lookup);
  delete lookup;
}

void on_session_by_pid(GObject* source, GAsyncResult* result, gpointer user_data) {
  auto* lookup = static_cast<SessionLookup*>(user_data);
  if (!subscribe_from_reply(source, result, lookup)) {
    // A process the session does not own (started by a service manager) may still know its
    // session from the environment.
    const char* id = g_getenv("XDG_SESSION_ID");
    if (id && *id) {
      call_manager(lookup, "GetSession", g_variant_new("(s)", id), on_session_by_id);
      return;
    }
  }
  delete lookup;
}

void on_system_bus(GObject*, GAsyncResult* result, gpointer user_data) {
  auto cb = reinterpret_cast<Callback>(user_data);
  GDBusConnection* system = g_bus_get_finish(result, nullptr);
  if (!system) return;
  g_dbus_connection_signal_subscribe(system, "org.freedesktop.login1",
                                     "org.freedesktop.login1.Manager", "PrepareForSleep",
                                     "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                     on_prepare_for_sleep, user_data, nullptr);
  call_manager(new SessionLookup{system, cb}, "GetSessionByPID",
               g_variant_new("(u)", static_cast<guint32>(getpid())), on_session_by_pid);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer user_data) {
  GDBusConnection* session = g_bus_get_finish(result, nullptr);
  if (!session) return;
  for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
    g_dbus_connection_signal_subscribe(session, nullptr, interface, "ActiveChanged", nullptr,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_screensaver_active,
                                       user_data, nullptr);
  }
  // The connection is a process-wide singleton kept for the life of the process.
}

gboolean register_watchers(gpointer user_data) {
  g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, on_system_bus, user_data);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, user_data);
  return G_SOURCE_REMOVE;
}

}  // namespace

extern "C" void qx_watch_sleep(void (*callback)(int32_t kind)) {
  if (!callback) return;
  // Runs at once when called on the main context's owner, else is queued there.
  g_main_context_invoke(nullptr, register_watchers, reinterpret_cast<gpointer>(callback));
}
