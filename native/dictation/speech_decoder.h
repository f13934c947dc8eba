#pragma once
// The recogniser: one pocketsphinx decoder, loaded once and kept for the process (loading takes
// most of a second and about 110 MB). Not thread-safe: one owner calls it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "native/dictation/dictation_model.h"

namespace orvane {

class SpeechDecoder {
 public:
  SpeechDecoder();
  ~SpeechDecoder();
  SpeechDecoder(const SpeechDecoder&) = delete;
  SpeechDecoder& operator=(const SpeechDecoder&) = delete;

  // Loads `model` unless it is the one already loaded; false when it cannot be loaded.
  bool load(const DictationModel& model);
  // One utterance: begin, feed 16 kHz mono samples, read the hypothesis, end.
  bool begin();
  bool feed(std::span<const std::int16_t> samples);
  // The current best text ("" when none yet).
  std::string hypothesis();
  // Ends the utterance; its final text ("" when nothing was heard).
  std::string end();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvane
