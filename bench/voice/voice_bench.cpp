// Decoding cost of the recogniser on espeak-ng speech made here: about 6 s and about 60 s of
// audio fed as the worker feeds it (2,048-byte fragments). The cost per audio second of the
// long run should stay within 1.5 times that of the short one, and the real-time factor below 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "native/dictation/dictation_model.h"
#include "native/dictation/speech_decoder.h"

namespace {

// Checks that the cost of speech decoding grows in step with the length of the audio. Two clips
// are synthesised through external commands, one sentence and the same sentence twelve times over,
// and turned into 16 kHz mono samples. One decoder is loaded once and reused for every pass, each
// pass being a full begin, feed and end cycle. Dividing the time by the clip's length makes the
// two runs comparable.
constexpr double kRate = 16000.0;
// 1,024 samples of two bytes make the 2,048-byte fragment, or 64 ms of audio at this rate.
constexpr std::size_t kFragmentSamples = 1024;

// The words sit inside single quotes in a shell command, so they must contain no apostrophe. An
// empty result means that a command failed or produced no audio.
std::vector<std::int16_t> spoken_samples(const std::filesystem::path& dir, const std::string& name,
                                         const std::string& words) {
  const auto wav = dir / (name + ".wav");
  const auto raw = dir / (name + ".raw");
  const std::string make = "espeak-ng -v en-us -s 150 -w '" + wav.string() + "' '" + words +
                           "' && sox '" + wav.string() +
                           "' -r 16000 -c 1 -b 16 -e signed-integer '" + raw.string() + "'";
  if (std::system(make.c_str()) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Halving rounds down, so the copy below never reads past the bytes that were loaded.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The timed span covers the whole cycle, including a request for the hypothesis after every
// fragment, so the cost of partial results is counted too.
double decode_seconds(orvane::SpeechDecoder& decoder, std::span<const std::int16_t> samples) {
  const auto start = std::chrono::steady_clock::now();
  decoder.begin();
  for (std::size_t at = 0; at < samples.size(); at += kFragmentSamples) {
    // The last fragment may be shorter: 2,500 samples are fed as 1,024, 1,024 and 452.
    decoder.feed(samples.subspan(at, std::min(kFragmentSamples, samples.size() - at)));
    (void)decoder.hypothesis();
  }
  (void)decoder.end();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const auto model = orvane::find_dictation_model("en-US", orvane::installed_model_dir());
  if (!model) {
    std::puts("bench_voice: no English model installed");
    return 1;
  }
  const auto dir = std::filesystem::temp_directory_path() / "orvane-bench-voice";
  std::filesystem::create_directories(dir);
  const std::string sentence =
      "please send the report to the office before friday and call me when you have read it ";
  std::string long_words;
  // The repeats form one string and so one recording, decoded without a restart in between; a cost
  // that rises with the length of an utterance would show in the ratio.
  for (int i = 0; i < 12; ++i) long_words += sentence;
  const auto short_audio = spoken_samples(dir, "short", sentence);
  const auto long_audio = spoken_samples(dir, "long", long_words);
  if (short_audio.empty() || long_audio.empty()) {
    std::puts("bench_voice: espeak-ng or sox failed");
    return 1;
  }
  orvane::SpeechDecoder decoder;
  const auto load_start = std::chrono::steady_clock::now();
  if (!decoder.load(*model)) {
    std::puts("bench_voice: the model did not load");
    return 1;
  }
  const double load =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - load_start).count();
  // The result is dropped, so that first-use costs do not fall on the short clip and flatter the
  // ratio.
  decode_seconds(decoder, short_audio);  // warm
  // Samples over rate gives seconds: 96,000 samples are 6 s.
  const double short_len = short_audio.size() / kRate;
  const double long_len = long_audio.size() / kRate;
  const double short_cost = decode_seconds(decoder, short_audio) / short_len;
  const double long_cost = decode_seconds(decoder, long_audio) / long_len;
  std::printf("model load: %.2f s\n", load);
  std::printf("%.1f s of speech: %.3f s per audio second\n", short_len, short_cost);
  std::printf("%.1f s of speech: %.3f s per audio second\n", long_len, long_cost);
  std::printf("long/short cost per audio second: %.2f (target within 1.5)\n",
              long_cost / short_cost);
  // Seconds of work per second of audio is already the real-time factor: 15 s spent on 60 s of
  // speech gives 0.25.
  std::printf("real-time factor (long): %.2f (target under 1)\n", long_cost);
  std::filesystem::remove_all(dir);
  return 0;
}
