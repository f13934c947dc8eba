// The recogniser end to end: spoken WAVs made here with espeak-ng, played into the null sink
// whose monitor is the default source of the suite's PulseAudio server.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "native/core/bridge_status.h"
#include "native/dictation/qx_dictation.h"
#include "tests/time_scale.h"

namespace {

using namespace std::chrono_literals;

// One callback as the test saw it; an event without bytes has an empty text.
struct Event {
  std::int32_t status;
  std::string text;
};

// What one session's callback received.
class Recorder {
 public:
  // `ctx` is the Recorder given to qx_dictation_start, so it has to live as long as its session
  // may call back. The bytes are copied here, and the lock keeps the list whole for the test's own
  // reads, whichever thread the call comes on.
  static void callback(void* ctx, std::int32_t status, const std::uint8_t* bytes,
                       std::intptr_t count) {
    auto* self = static_cast<Recorder*>(ctx);
    std::lock_guard guard(self->lock_);
    self->events_.push_back(
        {status, bytes ? std::string(reinterpret_cast<const char*>(bytes), count) : ""});
    self->changed_.notify_all();
  }

  // Waits until an event with `status` arrived; false after `limit`.
  bool wait_for(std::int32_t status, std::chrono::milliseconds limit = 20s) {
    std::unique_lock guard(lock_);
    // The predicate searches the whole history, so an event that came before the wait began counts
    // too and a wake-up cannot be missed.
    return changed_.wait_for(guard, orvane::testing::scaled(limit), [&] {
      for (const auto& e : events_)
        if (e.status == status) return true;
      return false;
    });
  }

  // Hands out a copy, so a test can index it while callbacks may still add to the list.
  std::vector<Event> events() {
    std::lock_guard guard(lock_);
    return events_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// Returns what the command printed, or an empty string if the pipe could not be opened. A line
// longer than the buffer arrives in pieces and is joined again.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The short listing has one line for each record stream, so counting newlines counts the streams
// the server has open, whoever opened them. No output counts as 0.
std::size_t source_outputs() {
  const std::string listed = run("pactl list short source-outputs 2>/dev/null");
  std::size_t lines = 0;
  for (char c : listed) lines += c == '\n';
  return lines;
}

// Polls `done` every 20 ms for at most `limit`.
template <typename Done>
bool eventually(Done done, std::chrono::milliseconds limit = 15s) {
  const auto until = std::chrono::steady_clock::now() + orvane::testing::scaled(limit);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last look after the deadline, for a condition that came true during the final sleep.
  return done();
}

// Makes the speech in two steps: espeak-ng writes the WAV at its own rate, then sox turns it into
// 16000 Hz mono. `name` and `words` go into the shell command between single quotes, so neither
// may contain one.
std::filesystem::path spoken_wav(const std::string& name, const std::string& words) {
  const auto dir = std::filesystem::temp_directory_path() / "orvane-dictation-audio";
  std::filesystem::create_directories(dir);
  const auto raw = dir / (name + "-22k.wav");
  const auto wav = dir / (name + ".wav");
  const std::string make = "espeak-ng -v en-us -s 150 -w '" + raw.string() + "' '" + words +
                           "' && sox '" + raw.string() + "' -r 16000 -c 1 '" + wav.string() + "'";
  EXPECT_EQ(std::system(make.c_str()), 0) << make;
  return wav;
}

// Blocks until paplay exits, so a stop that follows comes after the playback.
void play(const std::filesystem::path& wav) {
  EXPECT_EQ(std::system(("paplay '" + wav.string() + "'").c_str()), 0);
}

// Each test leaves the server without record streams. The tests wait for a count of exactly 1 to
// know that their own session is recording, and a stream left by an earlier test would spoil that
// count.
class DictationAudio : public ::testing::Test {
 protected:
  void TearDown() override {
    // Also ends the session of a test that an ASSERT left early.
    qx_dictation_cancel();
    EXPECT_TRUE(eventually([] { return source_outputs() == 0; })) << "a record stream is left";
  }
};

TEST_F(DictationAudio, SpeechGivesPartialsThenOneFinalThenEnded) {
  const auto wav = spoken_wav("speech", "please call me tomorrow morning about the new house");
  Recorder recorder;
  qx_dictation_start("en-US", &recorder, Recorder::callback);
  // Speech played before the record stream exists would not be heard, so the stream has to be
  // there first.
  ASSERT_TRUE(eventually([] { return source_outputs() == 1; }));
  play(wav);
  ASSERT_TRUE(recorder.wait_for(QX_STATUS_DICTATION_PARTIAL));
  qx_dictation_stop();
  ASSERT_TRUE(recorder.wait_for(QX_STATUS_DICTATION_ENDED));

  const auto events = recorder.events();
  ASSERT_GE(events.size(), 3u);
  // All events but the last two must be partials. Writing i + 2 < size avoids an unsigned size -
  // 2; with three events only index 0 is checked.
  for (std::size_t i = 0; i + 2 < events.size(); ++i) {
    EXPECT_EQ(events[i].status, QX_STATUS_DICTATION_PARTIAL) << i;
    EXPECT_FALSE(events[i].text.empty());
  }
  EXPECT_EQ(events[events.size() - 2].status, QX_STATUS_DICTATION_FINAL);
  EXPECT_FALSE(events[events.size() - 2].text.empty());
  EXPECT_EQ(events.back().status, QX_STATUS_DICTATION_ENDED);
  EXPECT_TRUE(events.back().text.empty());
  EXPECT_TRUE(eventually([] { return source_outputs() == 0; }));
}

// The stop follows the start at once and nothing is played, so neither a partial nor a final may
// come before the end.
TEST_F(DictationAudio, StopWhileTheDecoderLoadsGivesOnlyEnded) {
  Recorder recorder;
  qx_dictation_start("en-GB", &recorder, Recorder::callback);
  qx_dictation_stop();
  ASSERT_TRUE(recorder.wait_for(QX_STATUS_DICTATION_ENDED));
  orvane::testing::quiet_period(200ms);  // nothing may follow the end
  const auto events = recorder.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, QX_STATUS_DICTATION_ENDED);
}

TEST_F(DictationAudio, AReplacedSessionSendsNothingMore) {
  const auto wav = spoken_wav("stale", "seven houses on the hill");
  Recorder stale, current;
  // The second start takes the session over from the first. Waiting for one stream shows that the
  // two do not both record, and each has its own Recorder, so a late event of the first would be
  // seen in `stale`.
  qx_dictation_start("en-US", &stale, Recorder::callback);
  qx_dictation_start("en-US", &current, Recorder::callback);
  ASSERT_TRUE(eventually([] { return source_outputs() == 1; }));
  play(wav);
  qx_dictation_stop();
  ASSERT_TRUE(current.wait_for(QX_STATUS_DICTATION_ENDED));
  EXPECT_TRUE(stale.events().empty());
}

TEST_F(DictationAudio, CancelEndsTheSessionWithoutCallback) {
  Recorder recorder;
  qx_dictation_start("en-US", &recorder, Recorder::callback);
  ASSERT_TRUE(eventually([] { return source_outputs() == 1; }));
  qx_dictation_cancel();
  // The stream has to close by the cancel alone, before the stop below is sent.
  EXPECT_TRUE(eventually([] { return source_outputs() == 0; }, 5s));
  qx_dictation_stop();
  orvane::testing::quiet_period(200ms);  // a stop after the cancel reports nothing
  EXPECT_TRUE(recorder.events().empty());
}

// One status and no stream for what cannot start.
TEST(DictationRefusals, EachGivesOneStatus) {
  // PulseAudio lets a client of the same user in over its local socket without a cookie, so the
  // row with the wrong cookie needs a TCP address to be refused.
  const char* tcp = std::getenv("ORVANE_TEST_PULSE_TCP");
  ASSERT_NE(tcp, nullptr) << "the suite gives a TCP address of its server";
  const auto wrong_cookie = std::filesystem::temp_directory_path() / "orvane-wrong-cookie";
  {
    std::ofstream out(wrong_cookie, std::ios::binary);
    // A PulseAudio cookie is 256 bytes long, so this one has the right size and only its content
    // is wrong.
    out << std::string(256, 'x');
  }
  // A null server, cookie or source leaves that environment variable alone for the row.
  const struct {
    const char* name;
    const char* locale;
    const char* server;
    const char* cookie;
    const char* source;
    std::int32_t status;
  } rows[] = {
      {"a language without a model", "de-DE", nullptr, nullptr, nullptr, QX_STATUS_UNAVAILABLE},
      {"an empty locale", "", nullptr, nullptr, nullptr, QX_STATUS_UNAVAILABLE},
      {"a server refusing the cookie", "en-US", tcp, wrong_cookie.c_str(), nullptr,
       QX_STATUS_DENIED},
      {"no server", "en-US", "unix:/nonexistent", nullptr, nullptr,
       QX_STATUS_DICTATION_NO_MICROPHONE},
      {"no such source", "en-US", nullptr, nullptr, "no-such-microphone",
       QX_STATUS_DICTATION_NO_MICROPHONE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.server) setenv("PULSE_SERVER", row.server, 1);
    if (row.cookie) setenv("PULSE_COOKIE", row.cookie, 1);
    if (row.source) setenv("PULSE_SOURCE", row.source, 1);
    Recorder recorder;
    qx_dictation_start(row.locale, &recorder, Recorder::callback);
    EXPECT_TRUE(recorder.wait_for(row.status, 10s));
    orvane::testing::quiet_period(200ms);  // and nothing after it
    const auto events = recorder.events();
    // wait_for has already seen the expected status, so a single event must be that one.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].text.empty());
    // Cleared before the next row, which would otherwise inherit this row's server, cookie or
    // source.
    unsetenv("PULSE_SERVER");
    unsetenv("PULSE_COOKIE");
    unsetenv("PULSE_SOURCE");
  }
  EXPECT_EQ(source_outputs(), 0u);
}

}  // namespace
