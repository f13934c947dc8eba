/*
 * Keeps two independent references to the GTK application: one set once and read without a lock,
 * and one replaceable or clearable under a mutex.
 */
#include "src/core/app_handles.h"

#include <atomic>
#include <mutex>

namespace orvane {
namespace {

std::atomic<GtkApplication*> g_app{nullptr};

std::mutex g_updater_app_mutex;
GtkApplication* g_updater_app = nullptr;

}  // namespace

GtkApplication* global_app_handle() {
  return g_app.load(std::memory_order_acquire);
}

void set_global_app_handle(GtkApplication* app) {
  GtkApplication* expected = nullptr;
  // The reference is taken only by the call that wins the exchange; a null or a second handle
  // changes nothing.
  if (app && g_app.compare_exchange_strong(expected, app, std::memory_order_acq_rel))
    g_object_ref(app);
}

void set_updater_app_handle(GtkApplication* app) {
  GtkApplication* old = nullptr;
  {
    std::lock_guard lock(g_updater_app_mutex);
    old = g_updater_app;
    g_updater_app = app ? GTK_APPLICATION(g_object_ref(app)) : nullptr;
  }
  // Released after the lock is gone, since dropping a last reference can run other code.
  if (old) g_object_unref(old);
}

GtkApplication* updater_app_handle_ref() {
  std::lock_guard lock(g_updater_app_mutex);
  // Referenced under the lock, so a concurrent swap cannot free the object between reading the
  // pointer and taking the reference.
  return g_updater_app ? GTK_APPLICATION(g_object_ref(g_updater_app)) : nullptr;
}

}  // namespace orvane
