/*
 * Reports the desktop's colour preference through one callback: 1 for dark, 2 for light, 0 for
 * none or unknown. The settings portal is asked first, with ReadOne and then Read, and GSettings
 * takes over when the session bus or both calls fail. The source that answers is also followed for
 * changes, so the callback gets a first value and then later ones from the same place. If neither
 * source is usable, it is not called.
 */
#include <gio/gio.h>

#include <cstring>

#include "native/misc/qx_misc.h"

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalSettings[] = "org.freedesktop.portal.Settings";
constexpr char kNamespace[] = "org.freedesktop.appearance";
constexpr char kKey[] = "color-scheme";
constexpr char kSchema[] = "org.gnome.desktop.interface";
// Applies to each call, so a silent portal delays the GSettings fallback by about 4 s: 2 s for
// ReadOne and 2 s for Read.
constexpr int kPortalTimeoutMs = 2000;

// Set before the first asynchronous call and never cleared, which is why the handlers use it
// without a null check.
qx_color_scheme_callback g_callback = nullptr;
// Kept for the life of the process once in use, so that changes keep arriving.
GSettings* g_settings = nullptr;
GDBusConnection* g_bus = nullptr;

// The portal wraps the value once (ReadOne) or twice (Read).
int32_t scheme_of(GVariant* value) {
  // The extra reference lets the loop release each layer while the caller keeps its own reference
  // to value.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  int32_t scheme = 0;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    const guint32 raw = g_variant_get_uint32(inner);
    // Values above 2 are reported as no preference, so a 3 becomes 0.
    scheme = raw <= 2 ? static_cast<int32_t>(raw) : 0;
  }
  g_variant_unref(inner);
  return scheme;
}

int32_t scheme_of_gsettings(GSettings* settings) {
  gchar* text = g_settings_get_string(settings, kKey);
  const int32_t scheme = std::strcmp(text, "prefer-dark") == 0    ? 1
                         : std::strcmp(text, "prefer-light") == 0 ? 2
                                                                  : 0;
  g_free(text);
  return scheme;
}

void on_gsettings_changed(GSettings* settings, const gchar*, gpointer) {
  g_callback(scheme_of_gsettings(settings));
}

// g_settings_new aborts on a schema that is not installed, so look it and its key up first.
void follow_gsettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return;
  // TRUE also searches the parent sources, not just the first schema directory.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (!schema) return;
  if (!g_settings_schema_has_key(schema, kKey)) {
    g_settings_schema_unref(schema);
    return;
  }
  g_settings = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);
  g_signal_connect(g_settings, "changed::color-scheme", G_CALLBACK(on_gsettings_changed), nullptr);
  // Read after connecting on purpose: GSettings promises change signals only for a key that was
  // read while a handler was connected.
  g_callback(scheme_of_gsettings(g_settings));
}

void on_portal_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer) {
  const gchar* space = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The "&s" strings are borrowed from parameters, while value is a new reference that is released
  // below.
  g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
  if (std::strcmp(space, kNamespace) == 0 && std::strcmp(key, kKey) == 0)
    g_callback(scheme_of(value));
  g_variant_unref(value);
}

void on_portal_read(GObject* source, GAsyncResult* result, gpointer method) {
  GDBusConnection* bus = G_DBUS_CONNECTION(source);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(bus, result, &error);
  if (!reply) {
    g_error_free(error);
    // Portals older than ReadOne still answer Read; with no portal, GSettings decides.
    if (std::strcmp(static_cast<const char*>(method), "ReadOne") == 0) {
      // The method name travels as user data, so a failing Read takes the other branch and the
      // retry happens once.
      g_dbus_connection_call(bus, kPortalName, kPortalPath, kPortalSettings, "Read",
                             g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                             G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, on_portal_read,
                             const_cast<char*>("Read"));
    } else {
      follow_gsettings();
    }
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  // The namespace is matched against the signal's first argument; the handler still has to check
  // the key.
  g_dbus_connection_signal_subscribe(bus, kPortalName, kPortalSettings, "SettingChanged",
                                     kPortalPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                     on_portal_changed, nullptr, nullptr);
  g_callback(scheme_of(value));
  g_variant_unref(value);
  g_variant_unref(reply);
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) {
    g_error_free(error);
    follow_gsettings();
    return;
  }
  g_bus = bus;
  g_dbus_connection_call(bus, kPortalName, kPortalPath, kPortalSettings, "ReadOne",
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, on_portal_read,
                         const_cast<char*>("ReadOne"));
}

}  // namespace

extern "C" void qx_watch_color_scheme(qx_color_scheme_callback callback) {
  // The first callback stays for the life of the process; later registrations are ignored.
  if (!callback || g_callback) return;
  g_callback = callback;
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr);
}
