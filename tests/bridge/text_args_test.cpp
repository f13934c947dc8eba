#include "src/commands/text_args.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "src/commands/command_gate.h"
#include "tests/bridge/call_helpers.h"

// While texts are watched, every block this program frees is searched for them before it goes
// back to the allocator: a copy of a text that is freed unwiped is a copy that outlived its call.
// The texts are longer than a short string, so every copy of them is a block of the heap.
namespace {

std::atomic<const std::vector<std::string>*> g_watched{nullptr};
std::atomic<int> g_freed_holding_text{0};

void note_freed(void* block) noexcept {
  const std::vector<std::string>* watched = g_watched.load();
  if (!block || !watched) return;
  const std::size_t size = malloc_usable_size(block);
  for (const std::string& text : *watched) {
    if (memmem(block, size, text.data(), text.size())) ++g_freed_holding_text;
  }
}

}  // namespace

// Paired with the frees below, so every block the tests see comes from malloc.
void* operator new(std::size_t size) {
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  note_freed(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  note_freed(block);
  std::free(block);
}

namespace orvane {
namespace {

using testing::answer_of;

const std::string kPlain = "the page's plain text, too long to be a short string";
const std::string kLabel = "chat:7f3e9c1a-the label is long enough for the heap";

// Runs `run` with kPlain and kLabel watched; the count of freed blocks that still held one.
template <class Run>
int freed_holding_texts(Run run) {
  const std::vector<std::string> watched{kPlain, kLabel};
  g_freed_holding_text = 0;
  g_watched = &watched;
  run();
  g_watched = nullptr;
  return g_freed_holding_text.load();
}

bool g_body_saw_its_texts = false;

CommandResult reading_body(const std::string& first, const std::string& second) {
  g_body_saw_its_texts = first == kPlain && second == kLabel;
  return CommandResult::success(true);
}

CommandResult refusing_body(const std::string& first, const std::string& second) {
  g_body_saw_its_texts = first == kPlain && second == kLabel;
  return CommandResult::failure(StatusCode::seal_failed);
}

struct TwoTextCase {
  const char* what;
  Json payload;
  TwoTextBody body;
  bool body_runs;
  std::string error;  // empty: the body's success
};

TEST(TwoTexts, TheBodySeesBothTextsAndNoCopyOutlivesTheCall) {
  const std::vector<TwoTextCase> cases{
      {"a body that answers", {{"plain", kPlain}, {"label", kLabel}}, reading_body, true, ""},
      {"a body that refuses",
       {{"plain", kPlain}, {"label", kLabel}},
       refusing_body,
       true,
       "seal failed"},
      {"the second text missing",
       {{"plain", kPlain}},
       reading_body,
       false,
       "command vault_seal missing required key label"},
      {"the second not a text",
       {{"plain", kPlain}, {"label", 7}},
       reading_body,
       false,
       "invalid args `label` for command `vault_seal`: invalid type: integer `7`, expected a "
       "string"},
  };
  for (const TwoTextCase& c : cases) {
    const CommandCall call{"vault_seal", c.payload};
    g_body_saw_its_texts = false;
    CommandResult answer;
    const int freed = freed_holding_texts(
        [&] { answer = run_with_two_texts(CommandArgs(call), "plain", "label", c.body); });
    EXPECT_EQ(g_body_saw_its_texts, c.body_runs) << c.what;
    EXPECT_EQ(answer.ok(), c.error.empty()) << c.what;
    EXPECT_EQ(answer.error(), c.error) << c.what;
    EXPECT_EQ(freed, 0) << c.what << ": a copy of a text was freed unwiped";
  }
}

// The table's two-text commands go through the wiping read; each of these answers before it
// needs a key or a folder.
TEST(TwoTexts, TheTablesCommandsLeaveNoCopyOfTheirTexts) {
  const std::vector<CommandCall> calls{
      {"vault_open", Json{{"blob", kPlain}, {"label", kLabel}}},
      {"save_download", Json{{"name", kLabel}, {"dataBase64", kPlain}}},
  };
  for (const CommandCall& call : calls) {
    std::optional<CommandResult> answer;
    const int freed = freed_holding_texts([&] {
      answer = answer_of(call.name, [&](const Responder& r) { handle_command_call(call, r); });
    });
    ASSERT_TRUE(answer) << call.name;
    EXPECT_FALSE(answer->ok()) << call.name;
    EXPECT_EQ(freed, 0) << call.name << ": a copy of a text was freed unwiped";
  }
}

}  // namespace
}  // namespace orvane
