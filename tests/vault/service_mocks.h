#pragma once
// Helpers for tests that talk to real or mocked D-Bus services: start a python3-dbusmock
// template on the system bus, call its mock interface, iterate the main context with a bound.
#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include "tests/time_scale.h"

namespace orvane::testing {

// The bus singleton; the reference taken here is kept for the life of the test process.
inline GDBusConnection* bus(GBusType type) {
  static GDBusConnection* system = nullptr;
  static GDBusConnection* session = nullptr;
  GDBusConnection*& cell = type == G_BUS_TYPE_SYSTEM ? system : session;
  if (!cell) cell = g_bus_get_sync(type, nullptr, nullptr);
  return cell;
}

inline bool name_has_owner(GBusType type, const char* name) {
  GVariant* r = g_dbus_connection_call_sync(
      bus(type), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      2000, nullptr, nullptr);
  if (!r) return false;
  gboolean owned = FALSE;
  g_variant_get(r, "(b)", &owned);
  g_variant_unref(r);
  return owned;
}

// Iterates the default main context until done() or the bound (scaled) passes.
inline bool spin_until(const std::function<bool()>& done,
                       std::chrono::milliseconds bound = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + scaled(bound);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Iterates the default main context for a bounded observation that nothing happens (not
// scaled: no condition ends it).
inline void spin_quietly(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// One python3-dbusmock template on the system bus, for the life of the object.
class SystemMock {
 public:
  SystemMock(const char* template_name, const char* bus_name) : bus_name_(bus_name) {
    const gchar* argv[] = {"/usr/bin/python3", "-m",          "dbusmock", "--system",
                           "--template",       template_name, nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                       nullptr, nullptr, &pid_, &error)) {
      g_clear_error(&error);
      pid_ = 0;
      return;
    }
    spin_until([&] { return name_has_owner(G_BUS_TYPE_SYSTEM, bus_name_); },
               std::chrono::seconds(10));
  }
  ~SystemMock() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
    // Wait for the name to go, so the next mock can take it.
    spin_until([&] { return !name_has_owner(G_BUS_TYPE_SYSTEM, bus_name_); },
               std::chrono::seconds(5));
  }
  bool running() const { return pid_ > 0 && name_has_owner(G_BUS_TYPE_SYSTEM, bus_name_); }

  // A method of the mock control interface on `path`; true when it answered.
  bool mock_call(const char* path, const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* r = g_dbus_connection_call_sync(bus(G_BUS_TYPE_SYSTEM), bus_name_, path,
                                              "org.freedesktop.DBus.Mock", method, args, nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!r) {
      g_printerr("mock call %s failed: %s\n", method, error ? error->message : "?");
      g_clear_error(&error);
      return false;
    }
    g_variant_unref(r);
    return true;
  }

 private:
  const char* bus_name_;
  GPid pid_ = 0;
};

}  // namespace orvane::testing
