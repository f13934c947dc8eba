/*
 * Runs work on the main thread: directly when already there, else through a GLib source that owns
 * a heap copy of the function.
 */
#include "native/core/main_thread.h"

#include <glib.h>

#include <thread>

namespace orvane {
namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id g_main_thread = std::this_thread::get_id();

gboolean run_queued(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

// GLib calls this when the source is destroyed, whether or not it ran, so the function is freed
// once.
void free_queued(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

bool on_main_thread() {
  return std::this_thread::get_id() == g_main_thread;
}

void run_on_main(std::function<void()> work) {
  if (on_main_thread()) {
    work();
    return;
  }
  GSource* source = g_idle_source_new();
  // Idle sources default to a lower priority, which would let other main-loop events hold the work
  // back.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_queued, new std::function<void()>(std::move(work)),
                        free_queued);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace orvane
