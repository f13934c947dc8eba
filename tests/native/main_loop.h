#pragma once
// Native tests whose work answers on the main loop: the calling (main) thread runs the default
// main context while it waits, as the application's GTK loop would.
#include "tests/time_scale.h"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace orvane::testing {

// Runs the default main context until `done` holds or the scaled budget runs out; says whether
// it held.
template <class Done>
bool run_main_loop_until(Done done, std::chrono::milliseconds budget) {
  return eventually(
      [&] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return done();
      },
      budget, std::chrono::milliseconds(5));
}

// What qx_open_url's completion said: how often it was called and the last outcome. Pass
// `record` and the report's address.
struct LaunchReport {
  int reports = 0;
  bool opened = false;
  static void record(void* context, bool opened) {
    auto* report = static_cast<LaunchReport*>(context);
    ++report->reports;
    report->opened = opened;
  }
};

// Runs `work` on a thread of its own, as the dispatcher runs an async command body on a worker,
// while this thread runs the main loop; empty when it has not ended within the budget.
template <class Result>
std::optional<Result> run_beside_main_loop(std::function<Result()> work,
                                           std::chrono::milliseconds budget) {
  struct State {
    std::optional<Result> result;
    std::atomic<bool> ended{false};
  };
  auto state = std::make_shared<State>();
  std::thread worker([state, work = std::move(work)] {
    state->result = work();
    state->ended = true;
  });
  if (!run_main_loop_until([&] { return state->ended.load(); }, budget)) {
    worker.detach();  // still blocked: the test fails without waiting for it
    return std::nullopt;
  }
  worker.join();
  return state->result;
}

}  // namespace orvane::testing
