// The notification bridge against python3-dbusmock's notification server on the session bus
// (tests/suites/36-notify-dbus.sh gives each run a private one), with an injected clock in
// Europe/Amsterdam.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "native/core/bridge_contract.h"
#include "native/notify/notify_testing.h"
#include "native/notify/qx_notify.h"
#include "native/notify/scheduler.h"
#include "tests/time_scale.h"

namespace orvane {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

GDBusConnection* session() {
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

std::int64_t utc(int y, int mo, int d, int h, int mi) {
  GDateTime* t = g_date_time_new_utc(y, mo, d, h, mi, 0);
  const std::int64_t out = g_date_time_to_unix(t);
  g_date_time_unref(t);
  return out;
}

std::atomic<std::int64_t> g_now{0};
std::mutex g_responses_lock;
std::vector<std::pair<std::string, std::string>> g_responses;

void record_response(const char* identifier, const char* action) {
  std::lock_guard<std::mutex> guard(g_responses_lock);
  g_responses.emplace_back(identifier, action);
}

bool wait_until(const std::function<bool()>& done) {
  const auto end =
      std::chrono::steady_clock::now() + orvane::testing::scaled(std::chrono::seconds(10));
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

GVariant* mock_call(const char* method, GVariant* args) {
  return g_dbus_connection_call_sync(session(), kName, kPath, "org.freedesktop.DBus.Mock", method,
                                     args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

// The Notify calls the mock received, as (summary, body, actions).
struct NotifyCall {
  std::string summary, body;
  std::vector<std::string> actions;
};
std::vector<NotifyCall> notify_calls() {
  std::vector<NotifyCall> out;
  GVariant* calls = mock_call("GetMethodCalls", g_variant_new("(s)", "Notify"));
  if (!calls) return out;
  GVariantIter* iter = nullptr;
  g_variant_get(calls, "(a(tav))", &iter);
  guint64 stamp = 0;
  GVariantIter* args = nullptr;
  while (g_variant_iter_next(iter, "(tav)", &stamp, &args)) {
    std::vector<GVariant*> values;
    GVariant* v = nullptr;
    while (g_variant_iter_next(args, "v", &v)) values.push_back(v);
    NotifyCall call;
    if (values.size() == 8) {
      call.summary = g_variant_get_string(values[3], nullptr);
      call.body = g_variant_get_string(values[4], nullptr);
      const gchar** actions = g_variant_get_strv(values[5], nullptr);
      for (const gchar** a = actions; a && *a; ++a) call.actions.emplace_back(*a);
      g_free(actions);
    }
    for (GVariant* value : values) g_variant_unref(value);
    g_variant_iter_free(args);
    out.push_back(std::move(call));
  }
  g_variant_iter_free(iter);
  g_variant_unref(calls);
  return out;
}

std::string call_and_wait(void (*start)(void*, BridgeCompletion)) {
  PendingBridgeCall call = start_bridge_call();
  start(call.ctx, bridge_reply_callback);
  const auto result = call.result.wait();
  if (!result) return "<none>";
  return std::to_string(result->status) + ":" +
         std::string(result->bytes.begin(), result->bytes.end());
}

std::string schedule(const std::string& items) {
  PendingBridgeCall call = start_bridge_call();
  qx_reminders_schedule(items.c_str(), call.ctx, bridge_reply_callback);
  const auto result = call.result.wait();
  if (!result) return "<none>";
  return std::to_string(result->status) + ":" +
         std::string(result->bytes.begin(), result->bytes.end());
}

class NotifyBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[] = "/tmp/notify-bridge-XXXXXX";
    ASSERT_TRUE(mkdtemp(base));
    dir_ = base;
    file_ = dir_ / "notifications.json";
    notify_set_scheduler_file(file_);
    notify_set_clock([] { return g_now.load(); },
                     [] { return g_time_zone_new_identifier("Europe/Amsterdam"); });
    start_server("actions body body-markup persistence");
    {
      std::lock_guard<std::mutex> guard(g_responses_lock);
      g_responses.clear();
    }
  }
  void TearDown() override {
    stop_server();
    notify_flush();
    std::filesystem::remove_all(dir_);
  }

  void start_server(const std::string& caps) {
    const std::string params = "{\"capabilities\":\"" + caps + "\"}";
    const gchar* argv[] = {"/usr/bin/python3",    "-m", "dbusmock",     "--template",
                           "notification_daemon", "-p", params.c_str(), nullptr};
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                              G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, nullptr));
    ASSERT_TRUE(wait_until([] { return mock_call("GetCalls", nullptr) != nullptr; }));
    // The bridge has seen the name appear once a status call answers "granted".
    ASSERT_TRUE(wait_until([] { return call_and_wait(qx_notify_status) == "0:granted"; }));
  }
  void stop_server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
    pid_ = 0;
    wait_until([] { return call_and_wait(qx_notify_status) == "0:denied"; });
  }
  void step_clock_to(std::int64_t now) {
    g_now = now;
    notify_wake_scheduler();
    notify_flush();
  }

  std::filesystem::path dir_, file_;
  GPid pid_ = 0;
};

TEST_F(NotifyBridge, DailyAtHalfPastTwoFiresOnceOnBothChangeDays) {
  g_now = utc(2026, 3, 28, 12, 0);
  qx_reminders_init(record_response);
  ASSERT_EQ(schedule(R"([{"identifier":"rem-a-1-x","title":"Call Anna","body":"",
      "trigger":{"type":"daily","hour":2,"minute":30}}])"),
            "0:1");
  step_clock_to(utc(2026, 3, 29, 1, 29));
  EXPECT_EQ(notify_calls().size(), 0u);
  step_clock_to(utc(2026, 3, 29, 1, 30));
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  step_clock_to(utc(2026, 3, 29, 1, 31));
  step_clock_to(utc(2026, 10, 25, 0, 30));
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 2; }));
  step_clock_to(utc(2026, 10, 25, 1, 30));  // the later copy of 02:30
  notify_flush();
  EXPECT_EQ(notify_calls().size(), 2u);
  const auto calls = notify_calls();
  EXPECT_EQ(calls[0].summary, "Call Anna");
  EXPECT_EQ(calls[0].actions,
            (std::vector<std::string>{"default", "", "qx-done", "Done", "qx-snooze-hour",
                                      "Snooze 1 hour", "qx-tomorrow", "Tomorrow"}));
}

// Without an injected zone the bridge reads the zone as the page and libc do: TZ first, also
// in libc's ":" form, whatever /etc/localtime says. New York is behind UTC, Amsterdam ahead.
TEST_F(NotifyBridge, SystemZoneFollowsTz) {
  struct Case {
    const char* tz;
    int month, hour;
    std::int64_t fires_at;
  };
  const Case cases[] = {
      {"America/New_York", 6, 9, utc(2026, 6, 10, 13, 0)},
      {":Europe/Amsterdam", 1, 9, utc(2026, 1, 10, 8, 0)},  // January is +01:00
  };
  struct RestoreTz {
    std::string saved = g_getenv("TZ") ? g_getenv("TZ") : "";
    ~RestoreTz() {
      notify_flush();
      if (saved.empty())
        g_unsetenv("TZ");
      else
        g_setenv("TZ", saved.c_str(), TRUE);
    }
  } restore;
  notify_flush();
  qx_reminders_init(record_response);
  std::size_t shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    g_setenv("TZ", c.tz, TRUE);
    notify_set_clock([] { return g_now.load(); }, nullptr);
    // A minute ahead: read in the wrong zone, the date is refused or shows late.
    g_now = c.fires_at - 60;
    char item[256];
    std::snprintf(item, sizeof item,
                  R"([{"identifier":"rem-z%d-1-x","title":"Z","body":"","trigger":{"type":"date",
                      "year":2026,"month":%d,"day":10,"hour":%d,"minute":0}}])",
                  c.month, c.month, c.hour);
    ASSERT_EQ(schedule(item), "0:1");
    step_clock_to(c.fires_at);
    ++shown;
    EXPECT_TRUE(wait_until([&] { return notify_calls().size() == shown; }));
  }
}

TEST_F(NotifyBridge, SetBackRepeatsNothingAndSleepGivesOnePerRequest) {
  g_now = utc(2026, 6, 1, 0, 0);
  qx_reminders_init(record_response);
  ASSERT_EQ(schedule(R"([
      {"identifier":"rem-a-1-x","title":"A","body":"","trigger":{"type":"daily","hour":9,"minute":0}},
      {"identifier":"rem-b-1-x","title":"B","body":"","trigger":{"type":"daily","hour":10,"minute":0}}])"),
            "0:2");
  step_clock_to(utc(2026, 6, 3, 12, 0));  // two days asleep
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 2; }));
  step_clock_to(utc(2026, 6, 2, 12, 0));  // set back a day
  step_clock_to(utc(2026, 6, 3, 12, 0));
  notify_flush();
  EXPECT_EQ(notify_calls().size(), 2u);
}

// The timer, not a forced run: a clock that runs with the real one, two seconds before the
// request's minute.
TEST_F(NotifyBridge, TimerFiresAtTheMinute) {
  const std::int64_t offset = utc(2026, 6, 1, 6, 59) + 58 - g_get_real_time() / G_USEC_PER_SEC;
  notify_set_clock([offset] { return g_get_real_time() / G_USEC_PER_SEC + offset; },
                   [] { return g_time_zone_new_identifier("Europe/Amsterdam"); });
  qx_reminders_init(record_response);
  ASSERT_EQ(schedule(R"([{"identifier":"rem-t-1-x","title":"T","body":"",
      "trigger":{"type":"date","year":2026,"month":6,"day":1,"hour":9,"minute":0}}])"),
            "0:1");
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  EXPECT_EQ(notify_calls()[0].summary, "T");
}

// Asleep past a minute, nothing runs until logind says the machine woke.
TEST_F(NotifyBridge, WakeFromSleepShowsWhatCameDue) {
  GDBusConnection* logind = g_dbus_connection_new_for_address_sync(
      g_getenv("DBUS_SYSTEM_BUS_ADDRESS"),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_TRUE(logind);
  GVariant* owned = g_dbus_connection_call_sync(
      logind, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 0u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  ASSERT_TRUE(owned);
  g_variant_unref(owned);
  const auto sleep_signal = [&](gboolean starting) {
    g_dbus_connection_emit_signal(logind, nullptr, "/org/freedesktop/login1",
                                  "org.freedesktop.login1.Manager", "PrepareForSleep",
                                  g_variant_new("(b)", starting), nullptr);
    g_dbus_connection_flush_sync(logind, nullptr, nullptr);
  };
  g_now = utc(2026, 6, 1, 0, 0);
  qx_reminders_init(record_response);
  ASSERT_EQ(schedule(R"([{"identifier":"rem-w-1-x","title":"W","body":"",
      "trigger":{"type":"daily","hour":9,"minute":0}}])"),
            "0:1");
  sleep_signal(TRUE);
  g_now = utc(2026, 6, 2, 12, 0);  // the timer was armed for a minute that passed while asleep
  sleep_signal(FALSE);
  EXPECT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  g_object_unref(logind);
}

TEST_F(NotifyBridge, DateMissedWhileClosedShowsAtStart) {
  g_now = utc(2026, 6, 1, 0, 0);
  ASSERT_EQ(schedule(R"([{"identifier":"rem-d-1-x","title":"D","body":"",
      "trigger":{"type":"date","year":2026,"month":6,"day":2,"hour":9,"minute":0}}])"),
            "0:1");
  // No future minute: refused.
  EXPECT_EQ(schedule(R"([{"identifier":"rem-p-1-x","title":"P","body":"",
      "trigger":{"type":"date","year":2026,"month":5,"day":2,"hour":9,"minute":0}}])"),
            "0:0");
  EXPECT_EQ(call_and_wait(qx_reminders_pending), "0:[\"rem-d-1-x\"]");
  g_now = utc(2026, 6, 4, 0, 0);
  notify_reload_scheduler();  // as at the next start
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  EXPECT_EQ(call_and_wait(qx_reminders_pending), "0:[]");
}

TEST_F(NotifyBridge, BodyIsEscapedForMarkup) {
  qx_notify("Review", "a < b & c");
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  EXPECT_EQ(notify_calls()[0].body, "a &lt; b &amp; c");
  EXPECT_EQ(notify_calls()[0].actions, (std::vector<std::string>{"default", ""}));
}

TEST_F(NotifyBridge, OnlyTheServerActsOnOurIds) {
  g_now = utc(2026, 6, 1, 0, 0);
  qx_reminders_init(record_response);
  qx_reminders_categories("Erledigt", "1 Stunde", "Morgen");
  ASSERT_EQ(schedule(R"([{"identifier":"rem-a-1-x","title":"A","body":"",
      "trigger":{"type":"daily","hour":9,"minute":0}}])"),
            "0:1");
  step_clock_to(utc(2026, 6, 1, 7, 0));
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  EXPECT_EQ(notify_calls()[0].actions[3], "Erledigt");
  // The same signal from another connection is dropped; so is an id that is not ours.
  g_dbus_connection_emit_signal(session(), nullptr, kPath, kName, "ActionInvoked",
                                g_variant_new("(us)", 1u, "qx-done"), nullptr);
  ASSERT_TRUE(
      mock_call("EmitSignal",
                g_variant_new_parsed("('', 'ActionInvoked', 'us', [<uint32 99>, <'qx-done'>])")));
  ASSERT_TRUE(mock_call(
      "EmitSignal",
      g_variant_new_parsed("('', 'ActionInvoked', 'us', [<uint32 1>, <'qx-snooze-hour'>])")));
  ASSERT_TRUE(wait_until([] {
    std::lock_guard<std::mutex> guard(g_responses_lock);
    return !g_responses.empty();
  }));
  notify_flush();
  std::lock_guard<std::mutex> guard(g_responses_lock);
  ASSERT_EQ(g_responses.size(), 1u);
  EXPECT_EQ(g_responses[0], (std::pair<std::string, std::string>{"rem-a-1-x", "hour"}));
}

// A restarted server numbers its notifications from 1 again: the action on another program's
// notification that now has the old reminder's id is not the reminder's.
TEST_F(NotifyBridge, ARestartedServerReusingAnIdDoesNotActOnTheOldReminder) {
  g_now = utc(2026, 6, 1, 0, 0);
  qx_reminders_init(record_response);
  ASSERT_EQ(schedule(R"([
      {"identifier":"rem-a-1-x","title":"A","body":"","trigger":{"type":"daily","hour":9,"minute":0}},
      {"identifier":"rem-b-1-x","title":"B","body":"","trigger":{"type":"daily","hour":10,"minute":0}}])"),
            "0:2");
  step_clock_to(utc(2026, 6, 1, 7, 0));
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  stop_server();
  start_server("actions body");
  GDBusConnection* other = g_dbus_connection_new_for_address_sync(
      g_getenv("DBUS_SESSION_BUS_ADDRESS"),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_TRUE(other);
  GVariant* posted = g_dbus_connection_call_sync(
      other, kName, kPath, kName, "Notify",
      g_variant_new_parsed("('Mail', uint32 0, '', 'New mail', '', ['default', ''], "
                           "@a{sv} {}, -1)"),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  ASSERT_TRUE(posted);
  guint32 reused = 0;
  g_variant_get(posted, "(u)", &reused);
  g_variant_unref(posted);
  ASSERT_EQ(reused, 1u) << "the restarted server gives the old id again";
  step_clock_to(utc(2026, 6, 1, 8, 0));  // B shows on the new server, as id 2
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 2; }));
  ASSERT_TRUE(
      mock_call("EmitSignal",
                g_variant_new_parsed("('', 'ActionInvoked', 'us', [<uint32 1>, <'qx-done'>])")));
  ASSERT_TRUE(mock_call(
      "EmitSignal",
      g_variant_new_parsed("('', 'ActionInvoked', 'us', [<uint32 2>, <'qx-snooze-hour'>])")));
  // Signals of one sender arrive in order: once B's is seen, the one before it was handled.
  ASSERT_TRUE(wait_until([] {
    std::lock_guard<std::mutex> guard(g_responses_lock);
    return !g_responses.empty();
  }));
  notify_flush();
  std::lock_guard<std::mutex> guard(g_responses_lock);
  EXPECT_EQ(g_responses, (std::vector<std::pair<std::string, std::string>>{{"rem-b-1-x", "hour"}}));
  g_object_unref(other);
}

constexpr const char* kDelivery = "app.orvane.desktop.Reminders";

// Another process on the session bus, as the background mode is.
struct OtherProcess {
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      g_getenv("DBUS_SESSION_BUS_ADDRESS"),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ~OtherProcess() { g_object_unref(bus); }
  guint32 bus_call(const char* method, const char* name, guint32 flags = 0) {
    GVariant* args = std::string(method) == "RequestName" ? g_variant_new("(su)", name, flags)
                                                          : g_variant_new("(s)", name);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args,
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint32 answer = 0;
    if (reply) g_variant_get(reply, "(u)", &answer), g_variant_unref(reply);
    return answer;
  }
  // Takes reminder delivery over, as a background mode starting does: it queues for the name
  // and asks the holder to hand it over (this process is this program, so the holder agrees).
  void take_delivery() {
    ASSERT_EQ(bus_call("RequestName", kDelivery, 0), 2u);
    ASSERT_EQ(call(kDelivery, "HandOver", nullptr), "");
    ASSERT_TRUE(wait_until([] { return !notify_delivering(); }));
  }
  void give_delivery_back() { ASSERT_EQ(bus_call("ReleaseName", kDelivery), 1u); }
  // The application's Respond, called as this process; the D-Bus error name, or "" when taken.
  std::string respond(const char* identifier, const char* action) {
    return call(g_dbus_connection_get_unique_name(session()), "Respond",
                g_variant_new("(sss)", identifier, action, ""));
  }
  std::string call(const char* to, const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, to, "/app/orvane/desktop/Reminders", kDelivery, method,
                                    args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply) g_variant_unref(reply);
    if (!error) return "";
    gchar* name = g_dbus_error_get_remote_error(error);
    std::string out = name ? name : error->message;
    g_free(name);
    g_error_free(error);
    return out;
  }
};

// One process delivers at a time: while another holds delivery nothing shows here, and what
// came due shows once it is gone.
TEST_F(NotifyBridge, WhileAnotherProcessDeliversNothingShowsHere) {
  g_now = utc(2026, 6, 1, 0, 0);
  qx_reminders_init(record_response);
  ASSERT_TRUE(notify_delivering());
  ASSERT_EQ(schedule(R"([{"identifier":"rem-a-1-x","title":"A","body":"",
      "trigger":{"type":"daily","hour":9,"minute":0}}])"),
            "0:1");
  OtherProcess background;
  background.take_delivery();
  step_clock_to(utc(2026, 6, 1, 7, 0));
  EXPECT_EQ(notify_calls().size(), 0u);
  EXPECT_EQ(call_and_wait(qx_reminders_pending), "0:[\"rem-a-1-x\"]");
  background.give_delivery_back();
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  EXPECT_TRUE(notify_delivering());
}

// Respond carries an action the background mode took; only the holder of delivery is heard.
TEST_F(NotifyBridge, RespondIsTakenFromTheDelivererOnly) {
  qx_reminders_init(record_response);
  OtherProcess other;
  EXPECT_EQ(other.respond("rem-a-1-x", "done"), "org.freedesktop.DBus.Error.AccessDenied");
  other.take_delivery();
  EXPECT_EQ(other.respond("rem-a-1-x", "hour"), "");
  other.give_delivery_back();
  ASSERT_TRUE(wait_until([] { return notify_delivering(); }));
  std::lock_guard<std::mutex> guard(g_responses_lock);
  EXPECT_EQ(g_responses, (std::vector<std::pair<std::string, std::string>>{{"rem-a-1-x", "hour"}}));
}

// Another program of this user (here Python) can neither take delivery, by replacing the holder
// or by asking for it, nor have an action taken.
TEST_F(NotifyBridge, AStrangerCanNeitherTakeDeliveryNorRespond) {
  qx_reminders_init(record_response);
  ASSERT_TRUE(notify_delivering());
  const std::string self = g_dbus_connection_get_unique_name(session());
  const char* script = R"(
import dbus, sys
bus = dbus.SessionBus()
name = 'app.orvane.desktop.Reminders'
print(bus.request_name(name, dbus.bus.NAME_FLAG_ALLOW_REPLACEMENT | dbus.bus.NAME_FLAG_REPLACE_EXISTING))
for to, method, sig, args in ((name, 'HandOver', '', ()), (sys.argv[1], 'Respond', 'sss', ('rem-a-1-x', 'done', ''))):
    try:
        bus.call_blocking(to, '/app/orvane/desktop/Reminders', name, method, sig, args)
        print('taken')
    except dbus.exceptions.DBusException as e:
        print(e.get_dbus_name())
)";
  const gchar* argv[] = {"/usr/bin/python3", "-c", script, self.c_str(), nullptr};
  gchar* out = nullptr;
  gint status = 0;
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                           nullptr, &out, nullptr, &status, nullptr));
  const std::string said = out ? out : "";
  g_free(out);
  // In the queue (2), not the holder (1); both calls refused.
  EXPECT_EQ(
      said,
      "2\norg.freedesktop.DBus.Error.AccessDenied\norg.freedesktop.DBus.Error.AccessDenied\n");
  EXPECT_TRUE(notify_delivering());
  std::lock_guard<std::mutex> guard(g_responses_lock);
  EXPECT_TRUE(g_responses.empty());
}

// A request the other process wrote into the file shows at its minute: the timer, not a
// forced run, with a clock that runs with the real one.
TEST_F(NotifyBridge, ARequestTheOtherProcessAddsShowsAtItsMinute) {
  const std::int64_t offset = utc(2026, 6, 1, 6, 59) + 58 - g_get_real_time() / G_USEC_PER_SEC;
  notify_set_clock([offset] { return g_get_real_time() / G_USEC_PER_SEC + offset; },
                   [] { return g_time_zone_new_identifier("Europe/Amsterdam"); });
  qx_reminders_init(record_response);
  notify_flush();
  change_scheduler_file(file_, notify_text_key(), [&](SchedulerState& s) {
    s.pending.push_back({"rem-o-1-x",
                         "Other",
                         "",
                         {.kind = TriggerKind::date, .year = 2026, .month = 6, .day = 1, .hour = 9},
                         utc(2026, 6, 1, 6, 0)});
    return true;
  });
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  EXPECT_EQ(notify_calls()[0].summary, "Other");
}

TEST_F(NotifyBridge, ServerWithoutActionsShowsNoButtons) {
  stop_server();
  start_server("body");
  g_now = utc(2026, 6, 1, 0, 0);
  ASSERT_EQ(schedule(R"([{"identifier":"rem-a-1-x","title":"A","body":"",
      "trigger":{"type":"daily","hour":9,"minute":0}}])"),
            "0:1");
  step_clock_to(utc(2026, 6, 1, 7, 0));
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  EXPECT_TRUE(notify_calls()[0].actions.empty());
}

TEST_F(NotifyBridge, StaysDueUntilAServerExists) {
  stop_server();
  EXPECT_EQ(call_and_wait(qx_notify_permission), "3:");
  g_now = utc(2026, 6, 1, 0, 0);
  ASSERT_EQ(schedule(R"([{"identifier":"rem-a-1-x","title":"A","body":"",
      "trigger":{"type":"daily","hour":9,"minute":0}}])"),
            "0:1");
  step_clock_to(utc(2026, 6, 1, 8, 0));
  start_server("actions body");
  ASSERT_TRUE(wait_until([] { return notify_calls().size() == 1; }));
  EXPECT_EQ(call_and_wait(qx_notify_permission), "0:");
}

}  // namespace
}  // namespace orvane
