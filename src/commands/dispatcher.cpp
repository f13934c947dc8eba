#include "src/commands/dispatcher.h"

#include <deque>
#include <map>
#include <mutex>

#include "src/host_base/async_runtime.h"

namespace orvane {

Responder::Responder(std::string command, Sink sink) : state_(std::make_shared<State>()) {
  state_->command = std::move(command);
  state_->sink = std::move(sink);
}

void Responder::answer(const CommandResult& result) const {
  if (state_->done.exchange(true)) return;
  state_->sink(result);
}

bool Responder::answered() const {
  return state_->done.load();
}

Responder::State::~State() {
  if (!done.exchange(true)) sink(CommandResult::failure(command_failed_text(command)));
}

std::string command_failed_text(std::string_view command) {
  return "command " + std::string(command) + " failed";
}

namespace {

// The task boundary: nothing thrown by a body gets past here.
CommandResult run_guarded(const CommandEntry& entry, const CommandCall& call) {
  try {
    return entry.invoke(CommandArgs(call));
  } catch (...) {
    return CommandResult::failure(command_failed_text(call.name));
  }
}

// Each async command's own lane into the pool: at most kMaxWorkersPerCommand of its calls hold
// a worker, the rest wait in the lane in order, so a flood of one command (a thousand token
// refreshes behind a stalled server) leaves workers for every other. Lanes live for the
// process; `lanes_mutex` guards them all and is held only to queue or take a task.
struct Lane {
  std::size_t running = 0;
  std::deque<std::function<void()>> waiting;
};

// Never destroyed: a worker may still give its place back while the process exits.
std::mutex& lanes_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

Lane& lane_of(const CommandEntry& entry) {
  static auto* lanes = new std::map<const CommandEntry*, Lane>;
  return (*lanes)[&entry];
}

// Runs `task`, then the lane's waiting tasks one after another on this same worker.
void run_in_lane(Lane& lane, std::function<void()> task) {
  while (task) {
    task();
    std::lock_guard lock(lanes_mutex());
    if (lane.waiting.empty()) {
      --lane.running;
      return;
    }
    task = std::move(lane.waiting.front());
    lane.waiting.pop_front();
  }
}

// A lane's place on a worker; given back when the pool destroys the task unrun.
struct LaneStart {
  LaneStart(Lane* l, std::function<void()> t) : lane(l), task(std::move(t)) {}
  LaneStart(const LaneStart&) = delete;
  LaneStart& operator=(const LaneStart&) = delete;
  Lane* lane;
  std::function<void()> task;
  bool started = false;
  ~LaneStart() {
    if (started) return;
    std::lock_guard lock(lanes_mutex());
    --lane->running;
  }
};

void spawn_in_lane(const CommandEntry& entry, std::function<void()> task) {
  Lane* lane = nullptr;
  {
    std::lock_guard lock(lanes_mutex());
    lane = &lane_of(entry);
    if (lane->running >= kMaxWorkersPerCommand) {
      lane->waiting.push_back(std::move(task));
      return;
    }
    ++lane->running;
  }
  auto start = std::make_shared<LaneStart>(lane, std::move(task));
  spawn_async([start] {
    start->started = true;
    run_in_lane(*start->lane, std::move(start->task));
  });
}

}  // namespace

DispatchOutcome dispatch_command(const CommandCall& call, const Responder& responder,
                                 std::span<const CommandEntry> table) {
  const CommandEntry* entry = find_command(table, call.name);
  if (!entry) return DispatchOutcome::not_handled;
  if (entry->run == CommandRun::sync) {
    responder.answer(run_guarded(*entry, call));
    return DispatchOutcome::handled;
  }
  // The entry lives in a static table; the call is copied so the page's message can go.
  spawn_in_lane(*entry, [entry, call, responder] { responder.answer(run_guarded(*entry, call)); });
  return DispatchOutcome::handled;
}

}  // namespace orvane
