#include "src/reminders/background_mode.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <string>

#include "native/notify/qx_notify.h"

namespace orvane {
namespace {

GMainLoop* g_loop = nullptr;

gboolean on_quit_signal(gpointer) {
  g_main_loop_quit(g_loop);
  return G_SOURCE_CONTINUE;
}

// The program as it was started, links kept: started through the install's `current` link, it
// starts the version that is current then, not the one running now.
std::string program_of(const char* argv0) {
  if (!argv0 || !*argv0) return {};
  gchar* found = std::string(argv0).find('/') != std::string::npos
                     ? g_canonicalize_filename(argv0, nullptr)
                     : g_find_program_in_path(argv0);
  std::string out = found ? found : "";
  g_free(found);
  return out;
}

}  // namespace

int run_reminders_background(const char* argv0) {
  g_loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGTERM, on_quit_signal, nullptr);
  g_unix_signal_add(SIGINT, on_quit_signal, nullptr);
  const std::string program = program_of(argv0);
  qx_reminders_serve(program.c_str(), [] { g_main_loop_quit(g_loop); });
  g_main_loop_run(g_loop);
  return 0;
}

}  // namespace orvane
