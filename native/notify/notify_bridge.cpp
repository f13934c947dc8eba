// The notification bridge: one scheduler thread with its own main context owns the D-Bus
// subscriptions, the timer and the scheduler record. Entry points queue their work there in
// order and return; only the activation of the application moves to the main thread, through
// g_application_activate, so a click while no window is open makes a new one.
#include <gio/gio.h>
#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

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

struct Bridge {
  GDBusConnection* session = nullptr;
  std::filesystem::path file;
  bool loaded = false;
  SchedulerState state;
  std::string server;  // unique name of the server while one is on the bus
  std::set<std::string> in_flight;
  std::map<std::uint32_t, std::string> plain;   // id -> server, for plain notices
  std::map<std::uint32_t, std::string> tokens;  // id -> activation token of the latest click
  int timer = -1;
  std::function<std::int64_t()> now;
  std::function<GTimeZone*()> zone;
};

Bridge& bridge() {
  static Bridge b;
  return b;
}

std::atomic<QxReminderResponse> g_response{nullptr};
std::atomic<QxActivationHook> g_activation_hook{nullptr};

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

void save_state() {
  save_scheduler_file(bridge().file, bridge().state);
}

void ensure_loaded() {
  Bridge& b = bridge();
  if (b.loaded) return;
  b.loaded = true;
  if (b.file.empty()) b.file = default_file();
  b.state = load_scheduler_file(b.file);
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
  const std::string server = b.server;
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

void run_due() {
  Bridge& b = bridge();
  ensure_loaded();
  const std::int64_t now = b.now();
  const ZoneRef zone{b.zone()};
  if (!b.server.empty()) {
    for (const PendingRequest& request : due_requests(b.state, now, zone.zone)) {
      if (!b.in_flight.insert(request.identifier).second) continue;
      const std::string identifier = request.identifier;
      show_notice({request.title, request.body, true,
                   [identifier, now](std::optional<std::uint32_t> id, const std::string& server) {
                     Bridge& b = bridge();
                     b.in_flight.erase(identifier);
                     // Without a server it stays due, and shows once one appears.
                     if (!id) return;
                     mark_shown(b.state, identifier, now);
                     add_delivered(b.state, {identifier, *id, server});
                     save_state();
                     arm_timer();
                   }});
    }
  }
  arm_timer();
}

void arm_timer() {
  Bridge& b = bridge();
  if (b.timer < 0) return;
  const std::int64_t now = b.now();
  const ZoneRef zone{b.zone()};
  std::optional<std::int64_t> wake;
  for (const PendingRequest& p : b.state.pending) {
    const auto at = next_fire(p.trigger, p.after, zone.zone);
    if (at && *at > now && (!wake || *at < *wake)) wake = at;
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

// ---- signals of the server, logind and timedated ----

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

  // Only what this server showed for us: a signal about another id, or from another
  // connection, is not ours.
  auto reminder = std::find_if(b.state.delivered.begin(), b.state.delivered.end(), [&](auto& d) {
    return d.server_id == id && d.server == (sender ? sender : "");
  });
  const auto plain = b.plain.find(id);
  const bool plain_ours = plain != b.plain.end() && plain->second == (sender ? sender : "");
  if (reminder == b.state.delivered.end() && !plain_ours) return;

  if (closed) {
    if (reminder != b.state.delivered.end()) {
      b.state.delivered.erase(reminder);
      save_state();
    }
    if (plain_ours) b.plain.erase(plain);
    b.tokens.erase(id);
    return;
  }
  if (reminder != b.state.delivered.end()) {
    if (QxReminderResponse callback = g_response.load())
      callback(reminder->identifier.c_str(), action_word(key));
    close_notice(id);  // a resident notification would otherwise stay after its action
  }
  std::string token;
  if (auto it = b.tokens.find(id); it != b.tokens.end()) {
    token = it->second;
    b.tokens.erase(it);
  }
  activate_application(std::move(token));
}

void on_server_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer) {
  bridge().server = owner ? owner : "";
  run_due();
}

void on_server_vanished(GDBusConnection*, const gchar*, gpointer) {
  bridge().server.clear();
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
    // With the well-known name as sender, GLib delivers only what its owner sends.
    g_dbus_connection_signal_subscribe(b.session, kServerName, kServerName, nullptr, kServerPath,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_server_signal, nullptr,
                                       nullptr);
    g_bus_watch_name_on_connection(b.session, kServerName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                   on_server_appeared, on_server_vanished, nullptr, nullptr);
  }
  if (GDBusConnection* system = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr))
    subscribe_system(system);
  b.timer = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (b.timer >= 0) {
    GSource* source = g_unix_fd_source_new(b.timer, G_IO_IN);
    g_source_set_callback(source, reinterpret_cast<GSourceFunc>(+on_timer), nullptr, nullptr);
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
  post([path] {
    bridge().file = path;
    bridge().loaded = false;
  });
}

void notify_set_clock(std::function<std::int64_t()> now, std::function<GTimeZone*()> zone) {
  post([now = std::move(now), zone = std::move(zone)] {
    bridge().now = now ? now : system_now;
    bridge().zone = zone ? zone : system_zone;
  });
}

void notify_reload_scheduler() {
  post([] {
    bridge().loaded = false;
    bridge().in_flight.clear();
    run_due();
  });
}

void notify_wake_scheduler() {
  post(run_due);
}

void notify_flush() {
  std::promise<void> done;
  auto future = done.get_future();
  post([&done] { done.set_value(); });
  future.wait();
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
  // What came due while the application was closed shows now, once.
  post(run_due);
}

extern "C" void qx_reminders_set_activation_hook(QxActivationHook hook) {
  g_activation_hook.store(hook);
}

extern "C" void qx_reminders_categories(const char* done, const char* hour, const char* tomorrow) {
  post([done = text_of(done), hour = text_of(hour), tomorrow = text_of(tomorrow)] {
    ensure_loaded();
    bridge().state.titles = {done, hour, tomorrow};
    save_state();
  });
}

extern "C" void qx_reminders_schedule(const char* items, void* ctx, BridgeCompletion completion) {
  auto requests = read_items(items);
  post([requests = std::move(requests), ctx, completion]() mutable {
    if (!requests) {
      complete(ctx, completion, QX_STATUS_FAILED, "");
      return;
    }
    ensure_loaded();
    Bridge& b = bridge();
    const ZoneRef zone{b.zone()};
    const std::size_t added = add_requests(b.state, std::move(*requests), b.now(), zone.zone);
    save_state();
    arm_timer();
    complete(ctx, completion, QX_STATUS_OK, std::to_string(added));
  });
}

extern "C" void qx_reminders_pending(void* ctx, BridgeCompletion completion) {
  post([ctx, completion] {
    ensure_loaded();
    nlohmann::json out = nlohmann::json::array();
    for (const PendingRequest& p : bridge().state.pending)
      if (p.identifier.starts_with("rem-")) out.push_back(p.identifier);
    complete(ctx, completion, QX_STATUS_OK, out.dump());
  });
}

extern "C" void qx_reminders_cancel(const char* identifiers) {
  post([ids = string_array(identifiers)] {
    ensure_loaded();
    cancel_requests(bridge().state, ids);
    save_state();
    arm_timer();
  });
}

extern "C" void qx_reminders_clear_delivered(const char* reminder_ids) {
  post([ids = string_array(reminder_ids)] {
    if (ids.empty()) return;
    ensure_loaded();
    for (const DeliveredNotice& notice : take_delivered_of(bridge().state, ids))
      if (notice.server == bridge().server) close_notice(notice.server_id);
    save_state();
  });
}
