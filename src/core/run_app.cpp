#include "src/core/run_app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "native/core/main_thread.h"
#include "native/misc/qx_misc.h"
#include "src/config/app_config.h"
#include "src/core/app_handles.h"
#include "src/core/desktop_appearance.h"
#include "src/core/launch_options.h"
#include "src/core/main_window.h"
#include "src/core/setup_app.h"
#include "src/menu/menu_bar.h"
#include "src/reminders/background_mode.h"
#include "src/settings/settings.h"
#include "src/updater/background.h"

namespace orvane {

LaunchOptions& launch_options() {
  static LaunchOptions options;
  return options;
}

namespace {

constexpr size_t kConfigStackBytes = 8 * 1024 * 1024;

struct ConfigJob {
  std::unique_ptr<AppConfig> config;
  bool failed = false;
};

void* build_config(void* arg) {
  auto* job = static_cast<ConfigJob*>(arg);
  try {
    job->config = std::make_unique<AppConfig>(app_context());
  } catch (const std::exception&) {
    job->failed = true;
  }
  return nullptr;
}

// The configuration is one long stretch of construction code: it gets a thread whose stack
// is exactly 8 MiB, and the main thread waits for it.
AppConfig build_config_on_own_thread() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kConfigStackBytes);
  ConfigJob job;
  pthread_t thread;
  if (pthread_create(&thread, &attr, build_config, &job) != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
  }
  pthread_attr_destroy(&attr);
  pthread_setname_np(thread, "orvane-config");
  pthread_join(thread, nullptr);
  if (job.failed || !job.config) {
    std::fputs("the generated configuration failed during creation\n", stderr);
    std::exit(101);
  }
  return std::move(*job.config);
}

// Takes our own options out of argv; the application itself sees only the program name.
void read_launch_options(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
#if ORVANE_TEST_HOOKS
    if (std::strcmp(argv[i], "--automation") == 0) launch_options().automation = true;
#else
    (void)argv;
#endif
  }
}

bool g_ready_seen = false;

// Set on the main thread when an installed update asks for a relaunch; read after the loop.
std::string g_relaunch_into;

void on_reopen(GtkApplication* app) {
  if (GtkWindow* window = main_window()) {
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) gtk_widget_show(GTK_WIDGET(window));
    gtk_window_present(window);
    return;
  }
  create_main_window(app);  // a failure leaves the application without a window, as before
}

// First activate = Ready (setup), every later one = Reopen.
void on_activate(GtkApplication* app, gpointer) {
  if (g_ready_seen) {
    on_reopen(app);
    return;
  }
  g_ready_seen = true;
  // The process outlives its window: closing it keeps the application running.
  g_application_hold(G_APPLICATION(app));
  if (Status setup = setup_app(app); !setup.is_ok()) {
    std::fprintf(stderr, "Failed to setup app: %s\n", setup.text().c_str());
    std::exit(1);
  }
}

// The menu bar belongs to the application, so it is set before any window exists.
void on_startup(GApplication* app, gpointer) {
  if (Status menu = build_menu(GTK_APPLICATION(app)); !menu.is_ok()) {
    std::fprintf(stderr, "Orvane failed to start: %s\n", menu.text().c_str());
    std::exit(1);
  }
  follow_desktop_color_scheme();
}

// Exit: a downloaded update is installed only when the user asked for install on quit.
void on_shutdown(GApplication*, gpointer) {
  if (!load_settings().install_on_quit) return;
  install_pending_update_on_exit();
}

// SIGTERM and SIGINT quit through the loop, so Exit runs and the web data is flushed.
gboolean on_quit_signal(gpointer app) {
  g_application_quit(G_APPLICATION(app));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_app(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kBackgroundOption) == 0)
    return run_reminders_background(argv[0]);
  read_launch_options(argc, argv);
  set_app_config(build_config_on_own_thread());

  // The window's class (WM_CLASS on X11, the app id on Wayland) is the desktop entry's id, so
  // docks match the window to its launcher. GTK's start derives a capitalised class from the
  // program name, so the class is set again after it.
  g_set_prgname(app_config().identifier.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("Orvane failed to start: cannot open display\n", stderr);
    return 1;
  }
  gdk_set_program_class(app_config().identifier.c_str());
  GtkApplication* app =
      gtk_application_new(app_config().identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  if (!app) {
    std::fputs("Orvane failed to start: no application\n", stderr);
    return 1;
  }
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), nullptr);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), nullptr);
  g_signal_connect(app, "shutdown", G_CALLBACK(on_shutdown), nullptr);
  g_unix_signal_add(SIGTERM, on_quit_signal, app);
  g_unix_signal_add(SIGINT, on_quit_signal, app);
  char* app_argv[] = {argc > 0 ? argv[0] : const_cast<char*>("orvane"), nullptr};
  const int status = g_application_run(G_APPLICATION(app), 1, app_argv);
  release_main_web_context();
  g_object_unref(app);
  if (!g_relaunch_into.empty()) qx_relaunch_into(g_relaunch_into.c_str());
  return status;
}

void quit_and_relaunch_into(const std::filesystem::path& executable) {
  run_on_main([executable] {
    g_relaunch_into = executable.string();
    if (GtkApplication* app = global_app_handle()) g_application_quit(G_APPLICATION(app));
  });
}

}  // namespace orvane
