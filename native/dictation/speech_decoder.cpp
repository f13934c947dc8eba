/*
 * Wraps one pocketsphinx decoder, used in the order load, begin, feed, hypothesis, end. The
 * in_utterance flag is the gate: begin sets it, end clears it, and feed, hypothesis and end do
 * nothing without it. The decoder outlives the utterance, so a later load of the same model costs
 * nothing.
 */
#include "native/dictation/speech_decoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace orvane {

struct SpeechDecoder::State {
  ps_decoder_t* decoder = nullptr;
  std::string loaded;  // the acoustic folder of the loaded model
  bool in_utterance = false;
};

SpeechDecoder::SpeechDecoder() : state_(std::make_unique<State>()) {}

SpeechDecoder::~SpeechDecoder() {
  if (state_->decoder) ps_free(state_->decoder);
}

bool SpeechDecoder::load(const DictationModel& model) {
  // All three paths form the key, so a change in any one of them forces a reload.
  const std::string key = model.acoustic + '\n' + model.language + '\n' + model.dictionary;
  if (state_->decoder && state_->loaded == key) return true;
  // The old decoder goes first, so this object never holds two models at once; if the new load
  // then fails, none is left and begin returns false.
  if (state_->decoder) {
    ps_free(state_->decoder);
    state_->decoder = nullptr;
    state_->loaded.clear();
  }
  // Recognised text must never reach a log: the library logs its hypotheses.
  err_set_logfp(nullptr);
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acoustic.c_str(), "-lm",
                                 model.language.c_str(), "-dict", model.dictionary.c_str(),
                                 "-logfn", "/dev/null", nullptr);
  if (!config) return false;
  state_->decoder = ps_init(config);
  // ps_init keeps its own reference to the config, so ours is released whether or not it
  // succeeded.
  cmd_ln_free_r(config);
  if (!state_->decoder) return false;
  state_->loaded = key;
  return true;
}

bool SpeechDecoder::begin() {
  if (!state_->decoder) return false;
  state_->in_utterance = ps_start_utt(state_->decoder) == 0;
  return state_->in_utterance;
}

bool SpeechDecoder::feed(std::span<const std::int16_t> samples) {
  if (!state_->in_utterance) return false;
  return ps_process_raw(state_->decoder, samples.data(), samples.size(), FALSE, FALSE) >= 0;
}

std::string SpeechDecoder::hypothesis() {
  if (!state_->in_utterance) return {};
  std::int32_t score = 0;
  const char* text = ps_get_hyp(state_->decoder, &score);
  return text ? std::string(text) : std::string();
}

std::string SpeechDecoder::end() {
  if (!state_->in_utterance) return {};
  state_->in_utterance = false;
  ps_end_utt(state_->decoder);
  std::int32_t score = 0;
  const char* text = ps_get_hyp(state_->decoder, &score);
  return text ? std::string(text) : std::string();
}

}  // namespace orvane
