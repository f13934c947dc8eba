// Built twice: in test_bridge and, with ThreadSanitizer, in test_bridge_tsan.
#include "src/lib/dispatcher.h"
#include "tests/bridge/call_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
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
  if (!mode) return mode.failure;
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
    return changed.wait_for(lock, limit, [this] {
      for (int a : answers)
        if (a == 0) return false;
      return true;
    });
  }
};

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
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(counted.mutex);
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::string name(table[i].name);
      EXPECT_EQ(counted.answers[i], 1) << name << " " << mode;
      if (std::string_view(mode) == "ok") {
        EXPECT_TRUE(counted.results[i].ok);
        EXPECT_EQ(counted.results[i].value, name);
      } else {
        EXPECT_FALSE(counted.results[i].ok);
        EXPECT_EQ(counted.results[i].error, "command " + name + " failed");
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
  const bool met = g_rendezvous.all_in.wait_for(
      lock, std::chrono::seconds(20), [] { return g_rendezvous.arrived >= g_rendezvous.expected; });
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
    EXPECT_TRUE(counted.results[i].ok) << counted.results[i].error;
  }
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
    EXPECT_EQ(got.ok, ok) << mode;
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
  EXPECT_EQ(seen[0].value, 1);

  seen.clear();
  {
    Responder dropped("notify", [&](const CommandResult& r) { seen.push_back(r); });
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].error, "command notify failed");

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
