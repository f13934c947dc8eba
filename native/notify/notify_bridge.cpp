// The notification bridge: one scheduler thread with its own main context owns the D-Bus
// subscriptions, the timer and the reading and writing of the scheduler file. Entry points
// queue their work there in order and return; only the activation of the application moves to
// the main thread, through g_application_activate, so a click while no window is open makes a
// new one.
//
// The application and its background mode (which runs while the application is closed) share
// the scheduler file, but only the holder of the bus name "<bundle id>.Reminders" shows
// reminders, so no reminder shows twice. Nobody may replace the holder: the background mode
// queues for the name and asks the holder's HandOver for it, which the holder grants only to
// this user's copy of this program (the application then queues again and delivers while no
// background mode runs). The action on a reminder notification is taken by the process that
// showed it, or by the holder once that process is gone; the background mode hands it to the
// application's Respond method (starting the application when it is not running), which takes
// calls only from a holder that is this user's copy of this program.
#include <gio/gio.h>
#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "native/core/atomic_file.h"
#include "native/core/bridge_contract.h"
#include "native/core/main_thread.h"
#include "native/notify/bus_peer.h"
#include "native/notify/notify_testing.h"
#include "native/notify/qx_notify.h"
#include "native/notify/scheduler.h"

namespace orvane {
namespace {

constexpr const char* kServerName = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";
constexpr const char* kApplicationName = "Orvane";

std::string text_of(const char* text) {
  return text ? std::string(text) : std::string();
}

std::vector<std::string> string_array(const char* text) {
  std::vector<std::string> out;
  const auto value = nlohmann::json::parse(text_of(text), nullptr, false);
  if (!value.is_array()) return out;
  for (const auto& element : value)
    if (element.is_string()) out.push_back(element.get<std::string>());
  return out;
}

struct ZoneRef {
  GTimeZone* zone;
  ~ZoneRef() { g_time_zone_unref(zone); }
};

// ---- the queue into the scheduler thread ----

struct Worker {
  GMainContext* context = nullptr;
  std::mutex lock;
  std::deque<std::function<void()>> queue;
};

Worker& worker();

gboolean drain_queue(gpointer) {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> guard(worker().lock);
      if (worker().queue.empty()) return G_SOURCE_REMOVE;
      job = std::move(worker().queue.front());
      worker().queue.pop_front();
    }
    job();
  }
}

void post(std::function<void()> job) {
  Worker& w = worker();
  bool was_empty = false;
  {
    std::lock_guard<std::mutex> guard(w.lock);
    was_empty = w.queue.empty();
    w.queue.push_back(std::move(job));
  }
  if (!was_empty) return;  // the drain already queued takes this job too
  GSource* source = g_idle_source_new();
  g_source_set_callback(source, drain_queue, nullptr, nullptr);
  g_source_attach(source, w.context);
  g_source_unref(source);
}

// ---- state, all of it touched only on the scheduler thread ----

const std::string kDeliveryName = ORVANE_BUNDLE_ID ".Reminders";
const std::string kResponderInterface = ORVANE_BUNDLE_ID ".Reminders";

std::string responder_path() {
  std::string path = "/" ORVANE_BUNDLE_ID;
  std::replace(path.begin(), path.end(), '.', '/');
  return path + "/Reminders";
}

// How long the background mode keeps trying to hand an action to the application.
constexpr gint64 kHandOverLimit = 60 * G_USEC_PER_SEC;

enum class Role { application, background };

struct HeldResponse {
  std::string identifier;
  std::string action;
  std::string token;
  gint64 since = 0;  // monotonic, of the first try
};

struct Bridge {
  GDBusConnection* session = nullptr;
  std::string self;  // our unique name on the session bus
  std::filesystem::path file;
  GFileMonitor* file_monitor = nullptr;
  SchedulerState state;  // the file as last read or written here
  std::string server;    // unique name of the server while one is on the bus
  bool delivering = false;
  std::string deliverer;                        // unique name of the delivery name's holder
  std::map<std::uint32_t, std::string> plain;   // id -> server, for plain notices
  std::map<std::uint32_t, std::string> tokens;  // id -> activation token of the latest click
  int timer = -1;
  std::function<std::int64_t()> now;
  std::function<GTimeZone*()> zone;
  // The background mode's: the application's unique name while it runs, and the actions
  // waiting to be handed to it.
  std::string application;
  std::deque<HeldResponse> held;
  bool handing = false;            // a Respond call is on its way
  bool hand_over_armed = false;    // a later try is set
  gint64 started_application = 0;  // monotonic, of the last start
};

Bridge& bridge() {
  static Bridge b;
  return b;
}

std::atomic<QxReminderResponse> g_response{nullptr};
std::atomic<QxActivationHook> g_activation_hook{nullptr};
// Set before the scheduler thread starts, read-only afterwards.
Role g_role = Role::application;
std::string g_program;
std::atomic<QxBackgroundStopped> g_stopped{nullptr};

#if ORVANE_TEST_HOOKS
// Seconds added to the system clock, read from the file named by ORVANE_TEST_CLOCK.
std::int64_t test_clock_offset() {
  const char* name = std::getenv("ORVANE_TEST_CLOCK");
  if (!name || !*name) return 0;
  const auto text = read_regular_file(name, 64);
  if (!text) return 0;
  return g_ascii_strtoll(text->c_str(), nullptr, 10);
}
#else
std::int64_t test_clock_offset() {
  return 0;
}
#endif

std::int64_t system_now() {
  return g_get_real_time() / G_USEC_PER_SEC + test_clock_offset();
}

GTimeZone* system_zone() {
  // A fresh zone each time: TZ or /etc/localtime may have changed since the last run. TZ is
  // read here because a null identifier means /etc/localtime alone, while the page's Date (and
  // libc) follow TZ first; an unreadable TZ is UTC, as in libc.
  return g_time_zone_new_identifier(g_getenv("TZ")) ?: g_time_zone_new_utc();
}

std::filesystem::path default_file() {
  return std::filesystem::path(g_get_user_data_dir()) / ORVANE_BUNDLE_ID / "notifications.json";
}

void run_due();

void on_file_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer) {
  // The other process changed what is pending: the holder shows and re-arms from the file.
  if (bridge().delivering) run_due();
}

void use_file(const std::filesystem::path& path) {
  Bridge& b = bridge();
  b.file = path;
  if (b.file_monitor) {
    g_file_monitor_cancel(b.file_monitor);
    g_object_unref(b.file_monitor);
  }
  GFile* file = g_file_new_for_path(path.c_str());
  b.file_monitor = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (b.file_monitor)
    g_signal_connect(b.file_monitor, "changed", G_CALLBACK(on_file_changed), nullptr);
}

const std::filesystem::path& scheduler_file() {
  if (bridge().file.empty()) use_file(default_file());
  return bridge().file;
}

// The key of the reminder texts, read from the secret store once per process.
const ReminderTextKey& text_key() {
  static const ReminderTextKey key = reminder_text_key();
  return key;
}

SchedulerState& reread() {
  bridge().state = read_scheduler_file(scheduler_file(), text_key());
  return bridge().state;
}

SchedulerState& change(const std::function<bool(SchedulerState&)>& how) {
  bridge().state = change_scheduler_file(scheduler_file(), text_key(), how);
  return bridge().state;
}

std::string escape_markup(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// ---- talking to the server ----

struct NoticeRequest {
  std::string summary;
  std::string body;
  bool reminder = false;
  std::function<void(std::optional<std::uint32_t> id, const std::string& server)> done;
};

void send_notify(NoticeRequest request, const std::set<std::string>& capabilities) {
  Bridge& b = bridge();
  const bool markup = capabilities.count("body-markup") > 0;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (capabilities.count("actions")) {
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "");
    if (request.reminder) {
      const ActionTitles& t = b.state.titles;
      for (auto [key, title] : {std::pair{"qx-done", &t.done},
                                {"qx-snooze-hour", &t.hour},
                                {"qx-tomorrow", &t.tomorrow}}) {
        g_variant_builder_add(&actions, "s", key);
        g_variant_builder_add(&actions, "s", title->c_str());
      }
    }
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(ORVANE_BUNDLE_ID));
  const std::string body = markup ? escape_markup(request.body) : request.body;
  auto* pending = new NoticeRequest(std::move(request));
  g_dbus_connection_call(
      b.session, kServerName, kServerPath, kServerName, "Notify",
      g_variant_new("(susssasa{sv}i)", kApplicationName, 0u, ORVANE_BUNDLE_ID,
                    pending->summary.c_str(), body.c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<NoticeRequest> request(static_cast<NoticeRequest*>(data));
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        std::optional<std::uint32_t> id;
        if (reply) {
          guint32 value = 0;
          g_variant_get(reply, "(u)", &value);
          g_variant_unref(reply);
          id = value;
        }
        request->done(id, bridge().server);
      },
      pending);
}

// Asks for the capabilities first, so a server without "actions" gets no buttons.
void show_notice(NoticeRequest request) {
  Bridge& b = bridge();
  if (!b.session || b.server.empty()) {
    request.done(std::nullopt, "");
    return;
  }
  auto* pending = new NoticeRequest(std::move(request));
  g_dbus_connection_call(
      b.session, kServerName, kServerPath, kServerName, "GetCapabilities", nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<NoticeRequest> request(static_cast<NoticeRequest*>(data));
        std::set<std::string> capabilities;
        if (GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)) {
          GVariantIter* iter = nullptr;
          const gchar* cap = nullptr;
          g_variant_get(reply, "(as)", &iter);
          while (g_variant_iter_next(iter, "&s", &cap)) capabilities.insert(cap);
          g_variant_iter_free(iter);
          g_variant_unref(reply);
        }
        send_notify(std::move(*request), capabilities);
      },
      pending);
}

void close_notice(std::uint32_t id) {
  if (!bridge().session) return;
  g_dbus_connection_call(bridge().session, kServerName, kServerPath, kServerName,
                         "CloseNotification", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr, nullptr, nullptr);
}

// ---- the scheduler ----

void arm_timer();

// A request the server did not show is due again, as it was; one cancelled or replaced since
// stays as the file now has it.
void put_back(const PendingRequest& request) {
  change([&](SchedulerState& s) {
    const auto it = std::find_if(s.pending.begin(), s.pending.end(),
                                 [&](auto& p) { return p.identifier == request.identifier; });
    if (it == s.pending.end()) {
      if (request.trigger.kind != TriggerKind::date) return false;
      s.pending.push_back(request);
      return true;
    }
    if (it->trigger != request.trigger) return false;
    it->after = request.after;
    return true;
  });
}

void run_due() {
  Bridge& b = bridge();
  const std::int64_t now = b.now();
  const ZoneRef zone{b.zone()};
  reread();
  if (!b.delivering || b.server.empty() || due_requests(b.state, now, zone.zone).empty()) {
    arm_timer();
    return;
  }
  // Taken from the file before they are shown, so a deliverer that takes over meanwhile does
  // not show them again.
  std::vector<PendingRequest> claimed;
  change([&](SchedulerState& s) {
    claimed = due_requests(s, now, zone.zone);
    for (const PendingRequest& request : claimed) mark_shown(s, request.identifier, now);
    return !claimed.empty();
  });
  for (const PendingRequest& request : claimed) {
    show_notice({request.title, request.body, true,
                 [request](std::optional<std::uint32_t> id, const std::string& server) {
                   // Without a server it stays due, and shows once one appears.
                   if (!id) {
                     put_back(request);
                   } else {
                     change([&](SchedulerState& s) {
                       add_delivered(s, {request.identifier, *id, server, bridge().self});
                       return true;
                     });
                   }
                   arm_timer();
                 }});
  }
  arm_timer();
}

void arm_timer() {
  Bridge& b = bridge();
  if (b.timer < 0) return;
  const std::int64_t now = b.now();
  const ZoneRef zone{b.zone()};
  std::optional<std::int64_t> wake;
  if (b.delivering) {
    for (const PendingRequest& p : b.state.pending) {
      const auto at = next_fire(p.trigger, p.after, zone.zone);
      if (at && *at > now && (!wake || *at < *wake)) wake = at;
    }
  }
  itimerspec spec{};
  // Absolute on the real clock: the test offset comes off again.
  if (wake)
    spec.it_value.tv_sec = static_cast<time_t>(*wake - (now - g_get_real_time() / G_USEC_PER_SEC));
  timerfd_settime(b.timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

gboolean on_timer(gint fd, GIOCondition, gpointer) {
  std::uint64_t expirations = 0;
  // ECANCELED: the clock was set; either way the due list is read afresh.
  if (::read(fd, &expirations, sizeof expirations) < 0 && errno != ECANCELED && errno != EAGAIN)
    return G_SOURCE_CONTINUE;
  run_due();
  return G_SOURCE_CONTINUE;
}

// ---- handing actions on (the background mode) ----

void stop_background() {
  run_on_main([] {
    if (QxBackgroundStopped stopped = g_stopped.load()) stopped();
  });
}

void hand_over();

void hand_over_later(guint ms) {
  if (bridge().hand_over_armed) return;
  bridge().hand_over_armed = true;
  GSource* source = g_timeout_source_new(ms);
  g_source_set_callback(
      source,
      [](gpointer) {
        bridge().hand_over_armed = false;
        hand_over();
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
  g_source_attach(source, worker().context);
  g_source_unref(source);
}

// Starts the application (once a minute at most), with the click's token so the compositor
// lets its window come forward. Its own session, so it outlives this process.
void start_application(const std::string& token) {
  Bridge& b = bridge();
  const gint64 now = g_get_monotonic_time();
  if (g_program.empty() || (b.started_application && now - b.started_application < kHandOverLimit))
    return;
  b.started_application = now;
  gchar** env = g_get_environ();
  if (!token.empty()) {
    env = g_environ_setenv(env, "XDG_ACTIVATION_TOKEN", token.c_str(), TRUE);
    env = g_environ_setenv(env, "DESKTOP_STARTUP_ID", token.c_str(), TRUE);
  }
  const gchar* argv[] = {g_program.c_str(), nullptr};
  GPid pid = 0;
  if (g_spawn_async(
          nullptr, const_cast<gchar**>(argv), env,
          static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL),
          [](gpointer) { setsid(); }, nullptr, &pid, nullptr)) {
    GChildWatchFunc reaped = [](GPid child, gint, gpointer) { g_spawn_close_pid(child); };
    GSource* reap = g_child_watch_source_new(pid);
    g_source_set_callback(reap, G_SOURCE_FUNC(reaped), nullptr, nullptr);
    g_source_attach(reap, worker().context);
    g_source_unref(reap);
  }
  g_strfreev(env);
}

// Hands the oldest held action to the application, one at a time; an application that is
// starting may not answer yet, so a refused call is tried again until the limit.
void hand_over() {
  Bridge& b = bridge();
  if (b.handing) return;
  const gint64 now = g_get_monotonic_time();
  while (!b.held.empty() && now - b.held.front().since > kHandOverLimit) b.held.pop_front();
  if (b.held.empty()) return;
  if (b.application.empty()) {
    start_application(b.held.front().token);
    hand_over_later(500);
    return;
  }
  const HeldResponse& r = b.held.front();
  b.handing = true;
  g_dbus_connection_call(
      b.session, b.application.c_str(), responder_path().c_str(), kResponderInterface.c_str(),
      "Respond", g_variant_new("(sss)", r.identifier.c_str(), r.action.c_str(), r.token.c_str()),
      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        Bridge& b = bridge();
        b.handing = false;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (reply) {
          g_variant_unref(reply);
          if (!b.held.empty()) b.held.pop_front();
          hand_over();
        } else {
          hand_over_later(250);
        }
      },
      nullptr);
}

// ---- signals of the server, the bus, logind and timedated ----

void activate_application(std::string token) {
  run_on_main([token = std::move(token)] {
    if (GApplication* app = g_application_get_default()) g_application_activate(app);
    if (QxActivationHook hook = g_activation_hook.load()) hook(token.c_str());
  });
}

const char* action_word(const char* key) {
  if (g_strcmp0(key, "qx-done") == 0) return "done";
  if (g_strcmp0(key, "qx-snooze-hour") == 0) return "hour";
  if (g_strcmp0(key, "qx-tomorrow") == 0) return "tomorrow";
  return "open";
}

// The user acted on a reminder notification that this process takes.
void act_on(const DeliveredNotice& notice, const std::string& word, const std::string& token) {
  close_notice(notice.server_id);  // a resident notification would otherwise stay
  if (g_role == Role::background) {
    bridge().held.push_back({notice.identifier, word, token, g_get_monotonic_time()});
    if (bridge().held.size() > 64) bridge().held.pop_front();
    hand_over();
    return;
  }
  if (QxReminderResponse callback = g_response.load())
    callback(notice.identifier.c_str(), word.c_str());
  activate_application(token);
}

// The process that showed the notification takes the action while it is on the bus; after it
// is gone, the holder of delivery does.
void take_action(const DeliveredNotice& notice, const std::string& word, const std::string& token) {
  Bridge& b = bridge();
  if (notice.by == b.self) {
    act_on(notice, word, token);
    return;
  }
  if (!b.delivering) return;
  if (notice.by.empty()) {
    act_on(notice, word, token);
    return;
  }
  struct Pending {
    DeliveredNotice notice;
    std::string word, token;
  };
  g_dbus_connection_call(
      b.session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", notice.by.c_str()), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        gboolean alive = TRUE;
        if (reply) {
          g_variant_get(reply, "(b)", &alive);
          g_variant_unref(reply);
        }
        if (!alive) act_on(pending->notice, pending->word, pending->token);
      },
      new Pending{notice, word, token});
}

void on_server_signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                      const gchar* name, GVariant* parameters, gpointer) {
  Bridge& b = bridge();
  if (g_strcmp0(name, "ActivationToken") == 0 &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 id = 0;
    const gchar* token = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &token);
    if (g_strcmp0(sender, b.server.c_str()) == 0) b.tokens[id] = token;
    return;
  }
  const bool invoked = g_strcmp0(name, "ActionInvoked") == 0 &&
                       g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"));
  const bool closed = g_strcmp0(name, "NotificationClosed") == 0 &&
                      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"));
  if (!invoked && !closed) return;
  guint32 id = 0;
  const gchar* key = nullptr;
  if (invoked)
    g_variant_get(parameters, "(u&s)", &id, &key);
  else
    g_variant_get(parameters, "(uu)", &id, nullptr);

  // Only what this server showed for us: a signal about another id, or from another server
  // (one restarted since numbers its notifications afresh), is not ours.
  const std::string from = sender ? sender : "";
  const auto ours = [&](const DeliveredNotice& d) { return d.server_id == id && d.server == from; };
  reread();
  const auto reminder = std::find_if(b.state.delivered.begin(), b.state.delivered.end(), ours);
  const std::optional<DeliveredNotice> notice =
      reminder == b.state.delivered.end() ? std::nullopt : std::optional(*reminder);
  const auto plain = b.plain.find(id);
  const bool plain_ours = plain != b.plain.end() && plain->second == from;
  if (!notice && !plain_ours) return;

  if (closed) {
    if (notice) change([&](SchedulerState& s) { return std::erase_if(s.delivered, ours) > 0; });
    if (plain_ours) b.plain.erase(plain);
    b.tokens.erase(id);
    return;
  }
  std::string token;
  if (auto it = b.tokens.find(id); it != b.tokens.end()) {
    token = it->second;
    b.tokens.erase(it);
  }
  if (notice)
    take_action(*notice, action_word(key), token);
  else
    activate_application(std::move(token));
}

void on_server_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer) {
  bridge().server = owner ? owner : "";
  run_due();
}

void on_server_vanished(GDBusConnection*, const gchar*, gpointer) {
  bridge().server.clear();
}

// NameAcquired and NameLost of the delivery name, which the bus sends to us alone.
void on_delivery_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* name, GVariant* parameters, gpointer) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) return;
  const gchar* which = nullptr;
  g_variant_get(parameters, "(&s)", &which);
  if (kDeliveryName != which) return;
  Bridge& b = bridge();
  if (g_strcmp0(name, "NameAcquired") == 0) {
    if (b.delivering) return;
    b.delivering = true;
    run_due();  // what came due while another process held it, or while none ran
  } else if (g_strcmp0(name, "NameLost") == 0) {
    b.delivering = false;
    arm_timer();
    // Handed to a newer background mode.
    if (g_role == Role::background) stop_background();
  }
}

void on_deliverer(GDBusConnection*, const gchar*, const gchar* owner, gpointer) {
  bridge().deliverer = owner ? owner : "";
}

void on_no_deliverer(GDBusConnection*, const gchar*, gpointer) {
  bridge().deliverer.clear();
}

constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";

void refuse(GDBusMethodInvocation* invocation, const char* why) {
  g_dbus_method_invocation_return_dbus_error(invocation, kAccessDenied, why);
}

constexpr guint32 kPrimaryOwner = 1, kInQueue = 2, kAlreadyOwner = 4;

// Asks for the delivery name without replacing anyone and without letting anyone replace us.
guint32 request_delivery_name(GDBusConnection* session) {
  GVariant* reply = g_dbus_connection_call_sync(
      session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", kDeliveryName.c_str(), 0u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  guint32 answer = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
  }
  return answer;
}

// The application's Respond: an action that the background mode took on its behalf.
void respond(const gchar* sender, GVariant* parameters, GDBusMethodInvocation* invocation) {
  Bridge& b = bridge();
  if (g_role != Role::application || b.deliverer.empty() || b.deliverer == b.self ||
      g_strcmp0(sender, b.deliverer.c_str()) != 0)
    return refuse(invocation, "only the holder of reminder delivery may respond");
  struct Call {
    std::string identifier, action, token;
  };
  const gchar* identifier = nullptr;
  const gchar* action = nullptr;
  const gchar* token = nullptr;
  g_variant_get(parameters, "(&s&s&s)", &identifier, &action, &token);
  auto call = std::make_shared<Call>(Call{identifier, action, token});
  check_bus_peer(b.session, sender, [call, invocation](bool ours) {
    if (!ours) return refuse(invocation, "only this program may respond");
    if (QxReminderResponse callback = g_response.load())
      callback(call->identifier.c_str(), call->action.c_str());
    activate_application(call->token);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  });
}

// HandOver: a background mode starting asks the holder for delivery. The bus gives the name to
// the first in its queue once we release it; the application queues again behind it.
void hand_delivery_over(const gchar* sender, GDBusMethodInvocation* invocation) {
  Bridge& b = bridge();
  if (!b.delivering || g_strcmp0(sender, b.self.c_str()) == 0)
    return refuse(invocation, "this process does not hold reminder delivery");
  check_bus_peer(b.session, sender, [invocation](bool ours) {
    Bridge& b = bridge();
    if (!ours) return refuse(invocation, "only this program may take reminder delivery");
    GVariant* released = g_dbus_connection_call_sync(
        b.session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ReleaseName", g_variant_new("(s)", kDeliveryName.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (released) g_variant_unref(released);
    if (g_role == Role::application) request_delivery_name(b.session);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  });
}

void on_responder_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer) {
  if (g_strcmp0(method, "Respond") == 0) return respond(sender, parameters, invocation);
  if (g_strcmp0(method, "HandOver") == 0) return hand_delivery_over(sender, invocation);
  refuse(invocation, "unknown method");
}

void export_responder(GDBusConnection* session) {
  const std::string xml = "<node><interface name='" + kResponderInterface +
                          "'><method name='Respond'><arg type='s' name='identifier'/>"
                          "<arg type='s' name='action'/><arg type='s' name='activation_token'/>"
                          "</method><method name='HandOver'/></interface></node>";
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
  if (!node) return;
  static const GDBusInterfaceVTable vtable = {on_responder_call, nullptr, nullptr, {nullptr}};
  g_dbus_connection_register_object(session, responder_path().c_str(), node->interfaces[0], &vtable,
                                    nullptr, nullptr, nullptr);
  g_dbus_node_info_unref(node);
}

void on_application(GDBusConnection*, const gchar*, const gchar* owner, gpointer) {
  bridge().application = owner ? owner : "";
  hand_over();
}

void on_no_application(GDBusConnection*, const gchar*, gpointer) {
  bridge().application.clear();
}

// Asks for delivery: the first to ask holds it; the others wait in the queue, and a background
// mode waiting asks the holder to hand it over (refused by a stranger holding it: then it waits).
void ask_for_delivery(GDBusConnection* session) {
  const guint32 answer = request_delivery_name(session);
  bridge().delivering = answer == kPrimaryOwner || answer == kAlreadyOwner;
  if (g_role != Role::background || bridge().delivering) return;
  if (answer != kInQueue) return stop_background();
  g_dbus_connection_call(session, kDeliveryName.c_str(), responder_path().c_str(),
                         kResponderInterface.c_str(), "HandOver", nullptr, nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr, nullptr, nullptr);
}

void on_woke_or_zone(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                     GVariant* parameters, gpointer) {
  if (g_strcmp0(name, "PrepareForSleep") == 0) {
    gboolean starting = TRUE;
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
      g_variant_get(parameters, "(b)", &starting);
    if (starting) return;
  } else {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    GVariant* changed = nullptr;
    GVariant* invalidated = nullptr;
    g_variant_get(parameters, "(&s@a{sv}@as)", nullptr, &changed, &invalidated);
    GVariant* zone = g_variant_lookup_value(changed, "Timezone", G_VARIANT_TYPE_STRING);
    const gchar** gone = g_variant_get_strv(invalidated, nullptr);
    const bool zone_changed = zone || (gone && g_strv_contains(gone, "Timezone"));
    if (zone) {
      // The process reads its zone from TZ before /etc/localtime; follow the new zone.
      if (!std::getenv("TZ") || !g_str_has_prefix(std::getenv("TZ"), ":"))
        g_setenv("TZ", g_variant_get_string(zone, nullptr), TRUE);
      g_variant_unref(zone);
    }
    g_free(gone);
    g_variant_unref(changed);
    g_variant_unref(invalidated);
    if (!zone_changed) return;
  }
  run_due();
}

void subscribe_system(GDBusConnection* system) {
  g_dbus_connection_signal_subscribe(system, "org.freedesktop.login1",
                                     "org.freedesktop.login1.Manager", "PrepareForSleep",
                                     "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                     on_woke_or_zone, nullptr, nullptr);
  g_dbus_connection_signal_subscribe(system, "org.freedesktop.timedate1",
                                     "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                     "/org/freedesktop/timedate1", "org.freedesktop.timedate1",
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_woke_or_zone, nullptr, nullptr);
}

#if ORVANE_TEST_HOOKS
void on_test_clock_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer) {
  run_due();
}
#endif

void start_on_thread() {
  Bridge& b = bridge();
  if (!b.now) b.now = system_now;
  if (!b.zone) b.zone = system_zone;
  b.session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (b.session) {
    b.self = g_dbus_connection_get_unique_name(b.session) ?: "";
    // With the well-known name as sender, GLib delivers only what its owner sends.
    g_dbus_connection_signal_subscribe(b.session, kServerName, kServerName, nullptr, kServerPath,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_server_signal, nullptr,
                                       nullptr);
    g_bus_watch_name_on_connection(b.session, kServerName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                   on_server_appeared, on_server_vanished, nullptr, nullptr);
    g_dbus_connection_signal_subscribe(
        b.session, "org.freedesktop.DBus", "org.freedesktop.DBus", nullptr, "/org/freedesktop/DBus",
        kDeliveryName.c_str(), G_DBUS_SIGNAL_FLAGS_NONE, on_delivery_signal, nullptr, nullptr);
    g_bus_watch_name_on_connection(b.session, kDeliveryName.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
                                   on_deliverer, on_no_deliverer, nullptr, nullptr);
    if (g_role == Role::background)
      g_bus_watch_name_on_connection(b.session, ORVANE_BUNDLE_ID, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     on_application, on_no_application, nullptr, nullptr);
    export_responder(b.session);
    ask_for_delivery(b.session);
  } else if (g_role == Role::background) {
    stop_background();
  }
  if (GDBusConnection* system = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr))
    subscribe_system(system);
  b.timer = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (b.timer >= 0) {
    GSource* source = g_unix_fd_source_new(b.timer, G_IO_IN);
    g_source_set_callback(source, G_SOURCE_FUNC(on_timer), nullptr, nullptr);
    g_source_attach(source, worker().context);
    g_source_unref(source);
  }
#if ORVANE_TEST_HOOKS
  if (const char* name = std::getenv("ORVANE_TEST_CLOCK"); name && *name) {
    GFile* file = g_file_new_for_path(name);
    if (GFileMonitor* monitor = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr))
      g_signal_connect(monitor, "changed", G_CALLBACK(on_test_clock_changed), nullptr);
    g_object_unref(file);
  }
#endif
}

Worker& worker() {
  static Worker* w = [] {
    auto* made = new Worker;
    made->context = g_main_context_new();
    std::thread([context = made->context] {
      g_main_context_push_thread_default(context);
      start_on_thread();
      GMainLoop* loop = g_main_loop_new(context, FALSE);
      g_main_loop_run(loop);
    }).detach();
    return made;
  }();
  return *w;
}

void complete(void* ctx, BridgeCompletion completion, std::int32_t status, std::string bytes) {
  Reply reply(ctx, completion);
  reply.send(status, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

void ask_server(void* ctx, BridgeCompletion completion, bool status_word) {
  post([ctx, completion, status_word] {
    struct Ask {
      void* ctx;
      BridgeCompletion completion;
      bool status_word;
    };
    auto* ask = new Ask{ctx, completion, status_word};
    if (!bridge().session) {
      complete(ctx, completion, status_word ? QX_STATUS_OK : QX_STATUS_DENIED,
               status_word ? "denied" : "");
      delete ask;
      return;
    }
    g_dbus_connection_call(
        bridge().session, kServerName, kServerPath, kServerName, "GetServerInformation", nullptr,
        G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Ask> ask(static_cast<Ask*>(data));
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          const bool answered = reply != nullptr;
          if (reply) g_variant_unref(reply);
          if (ask->status_word)
            complete(ask->ctx, ask->completion, QX_STATUS_OK, answered ? "granted" : "denied");
          else
            complete(ask->ctx, ask->completion, answered ? QX_STATUS_OK : QX_STATUS_DENIED, "");
        },
        ask);
  });
}

std::optional<std::vector<PendingRequest>> read_items(const char* text) {
  const auto value = nlohmann::json::parse(text_of(text), nullptr, false);
  if (!value.is_array()) return std::nullopt;
  std::vector<PendingRequest> out;
  for (const auto& item : value) {
    if (!item.is_object()) return std::nullopt;
    const auto field = [&](const char* key) -> const nlohmann::json* {
      const auto it = item.find(key);
      return it == item.end() ? nullptr : &*it;
    };
    const auto* identifier = field("identifier");
    const auto* title = field("title");
    const auto* body = field("body");
    const auto* trigger = field("trigger");
    if (!identifier || !identifier->is_string() || !title || !title->is_string() || !body ||
        !body->is_string() || !trigger || !trigger->is_object())
      return std::nullopt;
    const auto number = [&](const char* key) -> std::optional<std::int64_t> {
      const auto it = trigger->find(key);
      if (it == trigger->end() || !it->is_number_integer()) return std::nullopt;
      return it->get<std::int64_t>();
    };
    const auto type = trigger->find("type");
    const auto hour = number("hour");
    const auto minute = number("minute");
    if (type == trigger->end() || !type->is_string() || !hour || !minute) return std::nullopt;
    PendingRequest request{
        identifier->get<std::string>(), title->get<std::string>(), body->get<std::string>(), {}, 0};
    // A trigger this bridge cannot build is skipped, as is one without the "rem-" prefix.
    const auto kind = trigger_kind_named(type->get<std::string>());
    if (!kind || !request.identifier.starts_with("rem-")) continue;
    ReminderTrigger t{.kind = *kind, .hour = *hour, .minute = *minute};
    bool complete_trigger = true;
    if (*kind == TriggerKind::date) {
      const auto y = number("year"), m = number("month"), d = number("day");
      complete_trigger = y && m && d;
      if (complete_trigger) t.year = *y, t.month = *m, t.day = *d;
    } else if (*kind == TriggerKind::weekly) {
      const auto w = number("weekday");
      complete_trigger = w.has_value();
      if (w) t.weekday = *w;
    } else if (*kind == TriggerKind::monthly) {
      const auto d = number("day");
      complete_trigger = d.has_value();
      if (d) t.day = *d;
    }
    if (!complete_trigger) continue;
    request.trigger = t;
    out.push_back(std::move(request));
  }
  return out;
}

}  // namespace

void notify_set_scheduler_file(const std::filesystem::path& path) {
  post([path] { use_file(path); });
}

void notify_set_clock(std::function<std::int64_t()> now, std::function<GTimeZone*()> zone) {
  post([now = std::move(now), zone = std::move(zone)] {
    bridge().now = now ? now : system_now;
    bridge().zone = zone ? zone : system_zone;
  });
}

void notify_reload_scheduler() {
  post(run_due);
}

void notify_wake_scheduler() {
  post(run_due);
}

const ReminderTextKey& notify_text_key() {
  return text_key();
}

void notify_flush() {
  std::promise<void> done;
  auto future = done.get_future();
  post([&done] { done.set_value(); });
  future.wait();
}

bool notify_delivering() {
  std::promise<bool> delivering;
  auto future = delivering.get_future();
  post([&delivering] { delivering.set_value(bridge().delivering); });
  return future.get();
}

}  // namespace orvane

using namespace orvane;

extern "C" void qx_notify_permission(void* ctx, BridgeCompletion completion) {
  ask_server(ctx, completion, false);
}

extern "C" void qx_notify_status(void* ctx, BridgeCompletion completion) {
  ask_server(ctx, completion, true);
}

extern "C" void qx_notify(const char* title, const char* body) {
  post([title = text_of(title), body = text_of(body)] {
    show_notice(
        {title, body, false, [](std::optional<std::uint32_t> id, const std::string& server) {
           if (!id) return;
           auto& plain = bridge().plain;
           if (plain.size() >= kMaxDeliveredNotices) plain.erase(plain.begin());
           plain[*id] = server;
         }});
  });
}

extern "C" void qx_reminders_init(QxReminderResponse callback) {
  g_response.store(callback);
  // What came due while neither the application nor its background mode ran shows now, once.
  post(run_due);
}

extern "C" void qx_reminders_serve(const char* program, QxBackgroundStopped stopped) {
  g_role = Role::background;
  g_program = text_of(program);
  g_stopped.store(stopped);
  post(run_due);
}

extern "C" void qx_reminders_set_activation_hook(QxActivationHook hook) {
  g_activation_hook.store(hook);
}

extern "C" void qx_reminders_categories(const char* done, const char* hour, const char* tomorrow) {
  post([titles = ActionTitles{text_of(done), text_of(hour), text_of(tomorrow)}] {
    change([&](SchedulerState& s) {
      s.titles = titles;
      return true;
    });
  });
}

extern "C" void qx_reminders_schedule(const char* items, void* ctx, BridgeCompletion completion) {
  auto requests = read_items(items);
  post([requests = std::move(requests), ctx, completion]() mutable {
    if (!requests) {
      complete(ctx, completion, QX_STATUS_FAILED, "");
      return;
    }
    Bridge& b = bridge();
    const ZoneRef zone{b.zone()};
    const std::int64_t now = b.now();
    std::size_t added = 0;
    change([&](SchedulerState& s) {
      added = add_requests(s, std::move(*requests), now, zone.zone);
      return true;
    });
    arm_timer();
    complete(ctx, completion, QX_STATUS_OK, std::to_string(added));
  });
}

extern "C" void qx_reminders_pending(void* ctx, BridgeCompletion completion) {
  post([ctx, completion] {
    nlohmann::json out = nlohmann::json::array();
    for (const PendingRequest& p : reread().pending)
      if (p.identifier.starts_with("rem-")) out.push_back(p.identifier);
    complete(ctx, completion, QX_STATUS_OK, out.dump());
  });
}

extern "C" void qx_reminders_cancel(const char* identifiers) {
  post([ids = string_array(identifiers)] {
    change([&](SchedulerState& s) {
      cancel_requests(s, ids);
      return true;
    });
    arm_timer();
  });
}

extern "C" void qx_reminders_clear_delivered(const char* reminder_ids) {
  post([ids = string_array(reminder_ids)] {
    if (ids.empty()) return;
    std::vector<DeliveredNotice> taken;
    change([&](SchedulerState& s) {
      taken = take_delivered_of(s, ids);
      return !taken.empty();
    });
    for (const DeliveredNotice& notice : taken)
      if (notice.server == bridge().server) close_notice(notice.server_id);
  });
}
