// Built twice: in test_bridge and, with ThreadSanitizer, in test_bridge_tsan.
#include "src/commands/dispatcher.h"
#include "src/host_base/async_runtime.h"
#include "tests/bridge/call_helpers.h"
#include "tests/time_scale.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <fstream>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvane {
namespace {

constexpr std::array<std::string_view, 12> kAsyncCommands{
    "vault_unlock",      "vault_set_lock",     "session_sign_in",   "session_access_token",
    "session_sign_out",  "read_text",          "notify_permission", "notify_status",
    "reminders_pending", "reminders_schedule", "update_check",      "update_install"};

// Each body picks its behaviour from the call's "mode" argument.
CommandResult scripted_body(const CommandArgs& args) {
  const auto mode = args.text("mode");
  if (!mode) return mode.status();
  if (*mode == "throw") throw std::runtime_error("body failed");
  if (*mode == "throw-int") throw 42;
  return CommandResult::success(Json(std::string(args.command())));
}

std::vector<CommandEntry> async_table(CommandResult (*body)(const CommandArgs&)) {
  std::vector<CommandEntry> table;
  for (std::string_view name : kAsyncCommands) table.push_back({name, CommandRun::async, body});
  return table;
}

struct Counted {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> answers;
  std::vector<CommandResult> results;

  explicit Counted(std::size_t n) : answers(n, 0), results(n) {}

  bool wait_all(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, orvane::testing::scaled(limit), [this] {
      for (int a : answers)
        if (a == 0) return false;
      return true;
    });
  }
};

// A flood of one command whose calls all wait (token refreshes behind a stalled server) holds
// at most its own share of the pool: another command is answered while they wait, and then
// every one of them is answered too.
std::mutex g_gate_mutex;
std::condition_variable g_gate_changed;
bool g_gate_open = false;

CommandResult waits_for_the_gate(const CommandArgs&) {
  std::unique_lock<std::mutex> lock(g_gate_mutex);
  g_gate_changed.wait(lock, [] { return g_gate_open; });
  return CommandResult::success();
}

TEST(AsyncDispatch, AFloodOfOneCommandLeavesWorkersForTheOthers) {
  const std::vector<CommandEntry> table{
      {"session_access_token", CommandRun::async, waits_for_the_gate},
      {"update_check", CommandRun::async, scripted_body},
  };
  constexpr std::size_t kFlood = 1000;
  Counted flood(kFlood);
  for (std::size_t i = 0; i < kFlood; ++i) {
    Responder responder("session_access_token", [&flood, i](const CommandResult&) {
      std::lock_guard<std::mutex> lock(flood.mutex);
      ++flood.answers[i];
      flood.changed.notify_all();
    });
    dispatch_command({"session_access_token", Json::object()}, responder, table);
  }
  Counted other(1);
  Responder responder("update_check", [&other](const CommandResult& r) {
    std::lock_guard<std::mutex> lock(other.mutex);
    ++other.answers[0];
    other.results[0] = r;
    other.changed.notify_all();
  });
  dispatch_command({"update_check", Json{{"mode", "ok"}}}, responder, table);
  const bool answered = other.wait_all(std::chrono::seconds(5));
  {
    std::lock_guard<std::mutex> lock(g_gate_mutex);
    g_gate_open = true;
  }
  g_gate_changed.notify_all();
  EXPECT_TRUE(answered) << "update_check waited behind the flood";
  EXPECT_TRUE(flood.wait_all(std::chrono::seconds(20)));
}

TEST(AsyncDispatch, EveryAsyncCommandAnswersExactlyOnceEvenWhenItsBodyThrows) {
  const auto table = async_table(scripted_body);
  for (const char* mode : {"ok", "throw", "throw-int"}) {
    Counted counted(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      const CommandCall call{std::string(table[i].name), Json{{"mode", mode}}};
      Responder responder(call.name, [&counted, i](const CommandResult& r) {
        std::lock_guard<std::mutex> lock(counted.mutex);
        ++counted.answers[i];
        counted.results[i] = r;
        counted.changed.notify_all();
      });
      ASSERT_EQ(dispatch_command(call, responder, table), DispatchOutcome::handled);
    }
    ASSERT_TRUE(counted.wait_all(std::chrono::seconds(20))) << mode;
    // Let any stray second answer land before counting.
    orvane::testing::quiet_period(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(counted.mutex);
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::string name(table[i].name);
      EXPECT_EQ(counted.answers[i], 1) << name << " " << mode;
      if (std::string_view(mode) == "ok") {
        EXPECT_TRUE(counted.results[i].ok());
        EXPECT_EQ(counted.results[i].value(), name);
      } else {
        EXPECT_FALSE(counted.results[i].ok());
        EXPECT_EQ(counted.results[i].error(), "command " + name + " failed");
      }
    }
  }
}

// Bodies that each wait until all of them run at once: a pool that did not grow would leave
// some never started, and the wait would time out.
struct Rendezvous {
  std::mutex mutex;
  std::condition_variable all_in;
  std::size_t arrived = 0;
  std::size_t expected = 0;
};
Rendezvous g_rendezvous;

CommandResult rendezvous_body(const CommandArgs&) {
  std::unique_lock<std::mutex> lock(g_rendezvous.mutex);
  ++g_rendezvous.arrived;
  g_rendezvous.all_in.notify_all();
  const bool met =
      g_rendezvous.all_in.wait_for(lock, orvane::testing::scaled(std::chrono::seconds(20)),
                                   [] { return g_rendezvous.arrived >= g_rendezvous.expected; });
  return met ? CommandResult::success(true) : CommandResult::failure("starved");
}

TEST(AsyncDispatch, BlockedBodiesDoNotStarveLaterCalls) {
  const auto table = async_table(rendezvous_body);
  constexpr std::size_t kCalls = 24;  // two calls per async command, all blocked together
  g_rendezvous.expected = kCalls;
  Counted counted(kCalls);
  for (std::size_t i = 0; i < kCalls; ++i) {
    const CommandCall call{std::string(table[i % table.size()].name), Json::object()};
    Responder responder(call.name, [&counted, i](const CommandResult& r) {
      std::lock_guard<std::mutex> lock(counted.mutex);
      ++counted.answers[i];
      counted.results[i] = r;
      counted.changed.notify_all();
    });
    dispatch_command(call, responder, table);
  }
  ASSERT_TRUE(counted.wait_all(std::chrono::seconds(30)));
  std::lock_guard<std::mutex> lock(counted.mutex);
  for (std::size_t i = 0; i < kCalls; ++i) {
    EXPECT_EQ(counted.answers[i], 1);
    EXPECT_TRUE(counted.results[i].ok()) << counted.results[i].error();
  }
}

// Bodies held until the test has made every call, so the calls pile up on the pool.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened_cv;
  bool opened = false;

  void open() {
    std::lock_guard<std::mutex> lock(mutex);
    opened = true;
    opened_cv.notify_all();
  }
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex);
    return opened_cv.wait_for(lock, orvane::testing::scaled(std::chrono::seconds(20)),
                              [this] { return opened; });
  }
};
Gate g_gate;

CommandResult gated_body(const CommandArgs& args) {
  return g_gate.wait() ? CommandResult::success(Json(std::string(args.command())))
                       : CommandResult::failure("gate never opened");
}

// The threads this process runs now (libraries may start their own when loaded, as OpenBLAS
// does for a BLAS the OCR library pulls in).
rlim_t running_threads() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoul(line.substr(8));
  return 1;
}

// Moves this process to a user id that runs nothing else and lets that user have `tasks`
// threads, counting this one, beyond those already running; root is exempt from the limit, so
// the move comes first.
bool limit_threads(rlim_t tasks) {
  if (geteuid() == 0) {
    const uid_t unused = 61000 + static_cast<uid_t>(getpid() % 4000);
    if (setgid(unused) != 0 || setuid(unused) != 0) return false;
  }
  const rlim_t allowed = running_threads() - 1 + tasks;
  const rlimit limit{allowed, allowed};
  return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

// Makes 16 async calls that outgrow the threads allowed, then ends the process: 0 when every call
// was answered exactly once, by its body when `bodies_run`, else with the command's failure text.
[[noreturn]] void pile_up_calls(rlim_t tasks, bool bodies_run) {
  if (!limit_threads(tasks)) std::_Exit(2);
  const auto table = async_table(gated_body);
  constexpr std::size_t kCalls = 16;
  Counted counted(kCalls);
  for (std::size_t i = 0; i < kCalls; ++i) {
    const CommandCall call{std::string(table[i % table.size()].name), Json::object()};
    Responder responder(call.name, [&counted, i](const CommandResult& r) {
      std::lock_guard<std::mutex> lock(counted.mutex);
      ++counted.answers[i];
      counted.results[i] = r;
      counted.changed.notify_all();
    });
    dispatch_command(call, responder, table);
  }
  g_gate.open();
  if (!counted.wait_all(std::chrono::seconds(30))) std::_Exit(3);
  orvane::testing::quiet_period(std::chrono::milliseconds(50));  // a stray second answer
  std::lock_guard<std::mutex> lock(counted.mutex);
  for (std::size_t i = 0; i < kCalls; ++i) {
    const std::string name(table[i % table.size()].name);
    const CommandResult& r = counted.results[i];
    if (counted.answers[i] != 1) std::_Exit(4);
    if (bodies_run ? !(r.ok() && r.value() == name) : r.error() != command_failed_text(name))
      std::_Exit(5);
  }
  std::_Exit(0);
}

// In a fresh process each: the pool never ends the process on a failed thread start.
TEST(AsyncDispatch, CallsPastTheThreadLimitStillAnswerOnceEach) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to move to a user of its own";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    rlim_t tasks;     // threads allowed to the process's user, this one included
    bool bodies_run;  // some worker can be started
  };
  for (const Case c : {Case{1, false}, Case{4, true}}) {
    EXPECT_EXIT(pile_up_calls(c.tasks, c.bodies_run), ::testing::ExitedWithCode(0), "")
        << c.tasks << " threads allowed";
  }
}

TEST(WorkerPoolTest, NeverRunsMoreThreadsThanItsCapAndStillRunsEveryTask) {
  constexpr std::size_t kCap = 2, kTasks = 6;
  WorkerPool pool(kCap, std::chrono::seconds(10));  // long enough that no worker is replaced
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::thread::id> threads;
  std::size_t running = 0, most = 0, done = 0;
  Gate gate;
  for (std::size_t i = 0; i < kTasks; ++i) {
    pool.spawn([&] {
      {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        most = std::max(most, ++running);
        changed.notify_all();
      }
      gate.wait();
      std::lock_guard<std::mutex> lock(mutex);
      --running;
      ++done;
      changed.notify_all();
    });
  }
  {
    // The tasks held at the gate fill the pool before any of them ends.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, orvane::testing::scaled(std::chrono::seconds(20)),
                                 [&] { return running == kCap; }));
  }
  gate.open();
  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, orvane::testing::scaled(std::chrono::seconds(20)),
                               [&] { return done == kTasks; }));
  EXPECT_LE(threads.size(), kCap);
  EXPECT_LE(most, kCap);
}

TEST(SyncDispatch, AnswersBeforeReturningAndSurvivesAThrowingBody) {
  const std::vector<CommandEntry> table{{"vault_status", CommandRun::sync, scripted_body}};
  for (const auto& [mode, ok] :
       std::vector<std::pair<const char*, bool>>{{"ok", true}, {"throw", false}}) {
    int answers = 0;
    CommandResult got;
    const CommandCall call{"vault_status", Json{{"mode", mode}}};
    Responder responder(call.name, [&](const CommandResult& r) {
      ++answers;
      got = r;
    });
    EXPECT_EQ(dispatch_command(call, responder, table), DispatchOutcome::handled);
    EXPECT_EQ(answers, 1) << mode;
    EXPECT_EQ(got.ok(), ok) << mode;
  }
  int answers = 0;
  const CommandCall unknown{"vault_statu", Json::object()};
  {
    Responder responder(unknown.name, [&](const CommandResult&) { ++answers; });
    EXPECT_EQ(dispatch_command(unknown, responder, table), DispatchOutcome::not_handled);
    EXPECT_EQ(answers, 0);
  }
}

TEST(ResponderTest, FirstAnswerWinsAndAnUnansweredCallStillGetsOne) {
  std::vector<CommandResult> seen;
  {
    Responder responder("notify", [&](const CommandResult& r) { seen.push_back(r); });
    Responder copy = responder;
    copy.answer(CommandResult::success(1));
    responder.answer(CommandResult::success(2));
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].value(), 1);

  seen.clear();
  {
    Responder dropped("notify", [&](const CommandResult& r) { seen.push_back(r); });
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].error(), "command notify failed");

  // Racing answers from many threads still reach the sink once.
  std::atomic<int> sink_calls{0};
  {
    Responder racing("update_check", [&](const CommandResult&) { ++sink_calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([racing, t] { racing.answer(CommandResult::success(t)); });
    }
    for (auto& thread : threads) thread.join();
  }
  EXPECT_EQ(sink_calls.load(), 1);
}

}  // namespace
}  // namespace orvane
