#include "src/core/main_window.h"

#include <filesystem>
#include <string>
#include <vector>

#include "native/core/main_thread.h"
#include "native/misc/preferred_languages.h"
#include "native/misc/stopped_notice.h"
#include "src/config/app_config.h"
#include "src/core/asset_scheme.h"
#include "src/core/byte_calls.h"
#include "src/core/crash_reload_limit.h"
#include "src/core/download_handler.h"
#include "src/core/launch_options.h"
#include "src/core/main_view_handlers.h"
#include "src/core/main_window_place.h"
#include "src/dictation/dictation.h"
#include "src/host_base/app_state.h"
#if ORVANE_TEST_HOOKS
#include "src/core/test_hooks/automation.h"
#include "src/core/test_hooks/loopback_trust.h"
#include "src/core/test_hooks/paint_report.h"
#endif

namespace orvane {
namespace {

constexpr const char* kDebugLogDomain = "orvane";

constexpr int kWidth = 1180;
constexpr int kHeight = 820;
constexpr int kMinWidth = 720;
constexpr int kMinHeight = 520;

GtkWindow* g_main_window = nullptr;
WebKitWebView* g_main_view = nullptr;
// The crash reloads of g_main_view; a new view starts with none.
CrashReloads g_crash_reloads;
// The notice after the crash-reload limit, while it is shown; main thread.
GtkWidget* g_stopped_notice = nullptr;
WebKitWebContext* g_context = nullptr;
// True once loopback trust is settled (always true in release builds).
bool g_context_ready = false;

std::filesystem::path web_data_dir() {
  if (auto dir = settings_dir()) return *dir / "webkit";
  return std::filesystem::path(g_get_user_data_dir()) / ORVANE_BUNDLE_ID / "webkit";
}

// Without a ratio WebKitGTK caps every origin at 1 GiB, too little for imported chat history.
constexpr double kOriginStorageRatio = 0.5;

// navigator.storage (estimate, persist) is off by default; the import reads how much room is left.
void enable_storage_features(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string id = webkit_feature_get_identifier(feature);
    if (id == "StorageAPI" || id == "StorageAPIEstimate")
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

void load_start_page(WebKitWebView* view) {
  webkit_web_view_load_uri(view, kStartPage);
}

void on_main_window_destroyed(GtkWidget* widget, gpointer) {
  if (GTK_WINDOW(widget) == g_main_window) {
    g_main_window = nullptr;
    g_main_view = nullptr;
    g_stopped_notice = nullptr;  // destroyed with its window
    // A dictation session belongs to its page; nothing is left to receive it.
    stop_dictation_quietly();
  }
}

// A new page (a reload, the lock) must not get the old page's dictated text.
void on_main_view_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED) stop_dictation_quietly();
}

// "Reload" gives the page its tries again; closing the notice leaves the window as it is.
void on_stopped_notice_answer(bool reload, gpointer) {
  g_stopped_notice = nullptr;
  if (!reload || !g_main_view) return;
  g_crash_reloads = {};
  load_start_page(g_main_view);
}

// Without it the window would keep its last frame and nothing would say why it does nothing.
void show_page_stopped_notice() {
  if (!g_main_window || g_stopped_notice) return;
  g_stopped_notice = show_stopped_notice(g_main_window, page_stopped_texts_for_desktop(),
                                         on_stopped_notice_answer, nullptr);
}

// A view whose web process is gone shows nothing and answers nothing until it loads again. The
// page boots from the host's state, as on any reload. An end the app asked for is left alone.
void on_main_view_web_process_terminated(WebKitWebView* view,
                                         WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* why =
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit" : "crashed";
  const auto now = std::chrono::microseconds(g_get_monotonic_time());
  if (!take_crash_reload(g_crash_reloads, now)) {
    const auto span = std::chrono::duration_cast<std::chrono::seconds>(kCrashReloadSpan).count();
    g_warning(
        "the web process of window \"main\" %s after %d reloads within %lld s; the page is "
        "not loaded again",
        why, kMaxCrashReloads, static_cast<long long>(span));
    show_page_stopped_notice();
    return;
  }
  g_log(kDebugLogDomain, G_LOG_LEVEL_DEBUG,
        "the web process of window \"main\" %s; loading the start page again", why);
  load_start_page(view);
}

// The page (or an automation session) asked to close the view: close its window.
void on_view_close(WebKitWebView*, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

#if ORVANE_TEST_HOOKS
void on_context_ready() {
  g_context_ready = true;
  if (g_main_view) load_start_page(g_main_view);
}
#endif

}  // namespace

WebKitWebContext* main_web_context() {
  if (g_context) return g_context;
  const std::string data = web_data_dir().string();
  const std::string cache =
      (std::filesystem::path(g_get_user_cache_dir()) / ORVANE_BUNDLE_ID / "webkit").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
      "origin-storage-ratio", kOriginStorageRatio, nullptr);
  g_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  register_asset_scheme(g_context);
  use_page_extension(g_context);
  install_download_handler(g_context);
  // navigator.languages follows the desktop's language, which picks the catalogue language.
  const std::vector<std::string> languages = preferred_languages_from_environment();
  if (!languages.empty()) {
    std::vector<const char*> names;
    for (const auto& tag : languages) names.push_back(tag.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_preferred_languages(g_context, names.data());
  }
#if ORVANE_TEST_HOOKS
  if (launch_options().automation) enable_automation(g_context);
  // The first load waits until the test CA's loopback certificates are allowed.
  trust_test_ca_for_loopback(g_context, on_context_ready);
#else
  g_context_ready = true;
#endif
  return g_context;
}

Result<GtkWindow*> create_main_window(GtkApplication* app) {
  WebKitWebContext* context = main_web_context();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
#if ORVANE_TEST_HOOKS
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
      "is-controlled-by-automation", launch_options().automation ? TRUE : FALSE, nullptr));
#else
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
#endif
  g_object_unref(content);
  if (!view) return Status::failure("web view could not be created");
  enable_storage_features(webkit_web_view_get_settings(view));
#if ORVANE_TEST_HOOKS
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view),
                                                              TRUE);
  report_first_paint_when_asked(view);
#endif

  GtkWidget* window = gtk_application_window_new(app);
  gtk_widget_set_name(window, kMainWindowLabel);
  gtk_window_set_title(GTK_WINDOW(window), app_config().product_name.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  restore_main_window_place(GTK_WINDOW(window), kMinWidth, kMinHeight);
  keep_main_window_place(GTK_WINDOW(window));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_main_window_destroyed), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_main_view_load_changed), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_main_view_web_process_terminated),
                   nullptr);

  g_main_window = GTK_WINDOW(window);
  g_main_view = view;
  g_crash_reloads = {};
  // The bridge script and the link and new-window policies must be in place before any page
  // script runs.
  install_main_view_handlers(view, webkit_web_view_get_user_content_manager(view));
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  if (g_context_ready) load_start_page(view);
  return GTK_WINDOW(window);
}

void release_main_web_context() {
  if (g_main_window) gtk_widget_destroy(GTK_WIDGET(g_main_window));
  if (!g_context) return;
  g_clear_object(&g_context);
  // The data store's closing is a message to the network process; give it the moment it takes
  // to leave (bounded, so quitting never hangs).
  const gint64 until = g_get_monotonic_time() + 300 * 1000;
  while (g_get_monotonic_time() < until) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10 * 1000);
  }
}

GtkWindow* main_window() {
  return g_main_window;
}

WebKitWebView* main_web_view() {
  return g_main_view;
}

void evaluate_in_main_view(std::string script) {
  run_on_main([script = std::move(script)] {
    // Debug lines: printed only with G_MESSAGES_DEBUG=orvane (or all), so a normal run is quiet.
    if (!g_main_view) {
#if ORVANE_TEST_HOOKS
      g_log(kDebugLogDomain, G_LOG_LEVEL_DEBUG, "web message dropped: no window \"main\"");
#endif
      return;
    }
#if ORVANE_TEST_HOOKS
    g_log(kDebugLogDomain, G_LOG_LEVEL_DEBUG, "web message evaluated");
#endif
    webkit_web_view_evaluate_javascript(g_main_view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

}  // namespace orvane
