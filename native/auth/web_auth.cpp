#include "native/auth/web_auth.h"

#include <gtk/gtk.h>
#include <openssl/crypto.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <span>
#include <string>

#include "native/core/bridge_contract.h"
#include "native/core/parent_window.h"
#include "native/misc/native_texts.h"
#include "native/misc/stopped_notice.h"

namespace orvane {
namespace {

struct AuthSession {
  uint64_t id = 0;
  std::unique_ptr<Reply> reply;
  std::string url;
  std::string scheme;  // lower case
  bool finished = false;
  bool committed = false;  // the first page has been shown
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;  // owned reference
};

// Main thread only.
AuthSlot g_slot;
std::map<uint64_t, AuthSession*> g_sessions;
uint64_t g_next_id = 1;

std::string lower(std::string text) {
  for (char& c : text) c = g_ascii_tolower(c);
  return text;
}

bool has_scheme(const std::string& uri, const std::string& scheme) {
  const char* found = g_uri_peek_scheme(uri.c_str());  // lower-cased, interned
  return found && scheme == found;
}

gboolean destroy_window_later(gpointer data) {
  gtk_widget_destroy(GTK_WIDGET(data));
  g_object_unref(data);
  return G_SOURCE_REMOVE;
}

// Delivers the outcome once and closes the window. The window is destroyed from an idle
// callback, never from inside one of its web view's own signals.
void finish(AuthSession* session, int32_t status, std::string bytes = {}) {
  if (session->finished) return;
  session->finished = true;
  g_slot.release(session->id);
  session->reply->send(status,
                       std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  OPENSSL_cleanse(bytes.data(), bytes.capacity());
  if (session->window) g_idle_add(destroy_window_later, g_object_ref(session->window));
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* session = static_cast<AuthSession*>(data);
  finish(session, QX_STATUS_CANCELLED);  // closed by the user (no-op when already finished)
  g_sessions.erase(session->id);
  g_object_unref(session->context);
  delete session;
}

// Any answer closes the window, as the user closing it would: the sign-in is cancelled and
// the page offers it again.
void on_stopped_notice_answer(bool, gpointer window) {
  gtk_window_close(GTK_WINDOW(window));
}

// A sign-in page whose web process is gone draws and answers nothing: say so, with a way out.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto* session = static_cast<AuthSession*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || session->finished || !session->window)
    return;
  show_stopped_notice(GTK_WINDOW(session->window), sign_in_stopped_texts_for_desktop(),
                      on_stopped_notice_answer, session->window);
}

void take_callback(AuthSession* session, const char* uri) {
  finish(session, QX_STATUS_OK, uri ? uri : "");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* session = static_cast<AuthSession*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && has_scheme(uri, session->scheme)) {
    webkit_policy_decision_ignore(decision);
    take_callback(session, uri);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);  // the sign-in window opens no other windows
    return TRUE;
  }
  return FALSE;
}

// The window has no address bar, so the user cannot tell what it shows: only https pages may
// load in it. Checked on the main frame's address as each load starts, is redirected and is
// committed; anything else ends the attempt before the page is shown.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* session = static_cast<AuthSession*>(data);
  if (session->finished || event == WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && has_scheme(uri, "https")) {
    if (event == WEBKIT_LOAD_COMMITTED) session->committed = true;
    return;
  }
  webkit_web_view_stop_loading(view);
  finish(session, QX_STATUS_FAILED);
}

// A first page that never shows (a redirect to a file, which WebKit drops without changing
// the address) would leave the window blank: once loading has stopped with nothing committed,
// the attempt ends. Looked at from an idle callback, as a load cut off by the next one may stop
// for a moment.
gboolean end_if_blank(gpointer data) {
  const auto it = g_sessions.find(GPOINTER_TO_SIZE(data));
  if (it == g_sessions.end()) return G_SOURCE_REMOVE;
  AuthSession* session = it->second;
  if (!session->finished && !session->committed && !webkit_web_view_is_loading(session->view))
    finish(session, QX_STATUS_FAILED);
  return G_SOURCE_REMOVE;
}

void on_loading_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* session = static_cast<AuthSession*>(data);
  if (session->finished || session->committed || webkit_web_view_is_loading(view)) return;
  g_idle_add(end_if_blank, GSIZE_TO_POINTER(session->id));
}

// A callback that slipped past the navigation decision still ends the session here.
void on_callback_scheme(WebKitURISchemeRequest* request, gpointer data) {
  const auto it = g_sessions.find(GPOINTER_TO_SIZE(data));
  if (it != g_sessions.end()) take_callback(it->second, webkit_uri_scheme_request_get_uri(request));
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "signed in");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  gtk_window_close(GTK_WINDOW(window));  // like closing the window: cancelled
  return TRUE;
}

std::string auth_data_dir(const char* base) {
  gchar* path = g_build_filename(base, ORVANE_BUNDLE_ID, "auth-webkit", nullptr);
  std::string out = path;
  g_free(path);
  return out;
}

WebKitWebContext* new_auth_context(AuthSession* session) {
  // Its own data folder: nothing of the main web view's storage is visible to the sign-in page.
  const std::string data_dir = auth_data_dir(g_get_user_data_dir());
  const std::string cache_dir = auth_data_dir(g_get_user_cache_dir());
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(context, session->scheme.c_str(), on_callback_scheme,
                                         GSIZE_TO_POINTER(session->id), nullptr);
  return context;
}

#if ORVANE_TEST_HOOKS
AuthContextPreparer g_prepare_context = nullptr;  // main thread
int g_trust_pending = 0;

void on_trust_ready() {
  if (--g_trust_pending > 0) return;
  const auto it = g_sessions.find(g_slot.current());
  if (it != g_sessions.end() && !it->second->finished)
    webkit_web_view_load_uri(it->second->view, it->second->url.c_str());
}
#endif

void start_on_main(AuthSession* session) {
  if (!g_str_has_prefix(session->url.c_str(), "https:") ||
      !g_uri_is_valid(session->url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    finish(session, QX_STATUS_FAILED);
    delete session;
    return;
  }
  if (const uint64_t previous = g_slot.hold(session->id)) {
    const auto it = g_sessions.find(previous);
    if (it != g_sessions.end()) finish(it->second, QX_STATUS_CANCELLED);
  }
  g_sessions[session->id] = session;

  session->context = new_auth_context(session);
  // A plain view: its own (empty) content manager, no bridge handler, no user script.
  session->view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", session->context, nullptr));
  g_signal_connect(session->view, "decide-policy", G_CALLBACK(on_decide_policy), session);
  g_signal_connect(session->view, "load-changed", G_CALLBACK(on_load_changed), session);
  g_signal_connect(session->view, "notify::is-loading", G_CALLBACK(on_loading_changed), session);
  g_signal_connect(session->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   session);

  session->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(session->window);
  gtk_window_set_title(window, std::string(sign_in_window_title_for_desktop()).c_str());
  gtk_window_set_default_size(window, 520, 720);
  if (GtkWindow* main = parent_window()) {
    gtk_window_set_transient_for(window, main);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(session->view));
  g_signal_connect(session->window, "destroy", G_CALLBACK(on_window_destroy), session);
  g_signal_connect(session->window, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  gtk_widget_show_all(session->window);

#if ORVANE_TEST_HOOKS
  ++g_trust_pending;
  if (g_prepare_context)
    g_prepare_context(session->context, on_trust_ready);
  else
    on_trust_ready();
#else
  webkit_web_view_load_uri(session->view, session->url.c_str());
#endif
}

gboolean start_from_queue(gpointer data) {
  start_on_main(static_cast<AuthSession*>(data));
  return G_SOURCE_REMOVE;
}

}  // namespace

#if ORVANE_TEST_HOOKS
void set_auth_context_preparer(AuthContextPreparer prepare) {
  g_prepare_context = prepare;
}
#endif

}  // namespace orvane

extern "C" void qx_auth_start(const char* url, const char* callback_scheme, void* ctx,
                              BridgeCompletion cb) {
  using namespace orvane;
  auto* session = new AuthSession;
  session->reply = std::make_unique<Reply>(ctx, cb);
  session->url = url ? url : "";
  session->scheme = lower(callback_scheme ? callback_scheme : "");
  // The id is taken on the main thread, where the slot lives.
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<AuthSession*>(data);
        s->id = g_next_id++;
        return start_from_queue(s);
      },
      session);
}
