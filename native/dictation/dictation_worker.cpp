// The one worker thread of dictation. It alone touches the decoder, the record stream and the
// session's callback, so every event of a session leaves in order from one thread, and a
// session that is replaced or cancelled simply stops calling back.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "native/dictation/dictation_model.h"
#include "native/dictation/qx_dictation.h"
#include "native/dictation/speech_decoder.h"

namespace orvane {
namespace {

constexpr std::uint32_t kRate = 16000;
// Small fragments: with the default attributes the server delivers two-second bursts.
constexpr std::uint32_t kFragmentBytes = 2048;

enum class Post { start, stop, cancel };

struct Request {
  Post kind = Post::stop;
  std::string locale;
  void* ctx = nullptr;
  BridgeCompletion callback = nullptr;
};

struct Session {
  void* ctx;
  BridgeCompletion callback;
  void send(std::int32_t status, const std::string& text = {}) const {
    if (!callback) return;
    callback(ctx, status,
             text.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(text.data()),
             static_cast<std::intptr_t>(text.size()));
  }
};

// The record stream: 16 kHz mono S16LE from the default source. Empty with the status to report.
struct OpenedStream {
  pa_simple* stream = nullptr;
  std::int32_t status = QX_STATUS_OK;
};

// Why the stream did not open, as the page tells it: no sound service and no source to record
// from both leave the user without a microphone, which a plain "try again" would not mend.
std::int32_t record_refusal_status(int pa_error) {
  switch (pa_error) {
    case PA_ERR_ACCESS:
      return QX_STATUS_DENIED;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_NOENTITY:
      return QX_STATUS_DICTATION_NO_MICROPHONE;
    default:
      return QX_STATUS_FAILED;
  }
}

OpenedStream open_stream() {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(-1);
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(-1);
  attributes.fragsize = kFragmentBytes;
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "Orvane", PA_STREAM_RECORD, nullptr, "Dictation",
                                    &spec, nullptr, &attributes, &error);
  if (stream) return {stream, QX_STATUS_OK};
  return {nullptr, record_refusal_status(error)};
}

class Worker {
 public:
  static Worker& instance() {
    // Lives for the whole process, like its decoder.
    static Worker* worker = new Worker();
    return *worker;
  }

  void post(Request request) {
    {
      std::lock_guard guard(lock_);
      queue_.push_back(std::move(request));
    }
    wake_.notify_one();
  }

 private:
  Worker() {
    std::thread([this] { run(); }).detach();
  }

  Request wait_next() {
    std::unique_lock guard(lock_);
    wake_.wait(guard, [this] { return !queue_.empty(); });
    Request next = std::move(queue_.front());
    queue_.pop_front();
    return next;
  }

  std::optional<Request> poll_next() {
    std::lock_guard guard(lock_);
    if (queue_.empty()) return std::nullopt;
    Request next = std::move(queue_.front());
    queue_.pop_front();
    return next;
  }

  void run() {
    std::optional<Request> pending;
    for (;;) {
      Request request = pending ? std::move(*pending) : wait_next();
      pending.reset();
      // Stopping or cancelling with no session running does nothing.
      if (request.kind == Post::start) pending = run_session(request);
    }
  }

  // Runs one session to its end; answers a start that replaced it, if any.
  std::optional<Request> run_session(const Request& start) {
    const Session session{start.ctx, start.callback};
    const auto model = find_dictation_model(start.locale, installed_model_dir());
    if (!model) {
      session.send(QX_STATUS_UNAVAILABLE);
      return std::nullopt;
    }
    // The stream opens before the decoder loads, so the server keeps the first words meanwhile;
    // and no microphone opens for a language without a model.
    OpenedStream opened = open_stream();
    if (!opened.stream) {
      session.send(opened.status);
      return std::nullopt;
    }
    pa_simple* stream = opened.stream;
    if (!decoder_.load(*model) || !decoder_.begin()) {
      pa_simple_free(stream);
      session.send(QX_STATUS_UNAVAILABLE);
      return std::nullopt;
    }
    std::string last;
    std::array<std::int16_t, kFragmentBytes / 2> samples{};
    for (;;) {
      if (auto next = poll_next()) {
        pa_simple_free(stream);
        if (next->kind == Post::stop) {
          const std::string text = decoder_.end();
          if (!text.empty()) session.send(QX_STATUS_DICTATION_FINAL, text);
          session.send(QX_STATUS_DICTATION_ENDED);
          return std::nullopt;
        }
        decoder_.end();
        if (next->kind == Post::start) return next;
        return std::nullopt;
      }
      int error = 0;
      if (pa_simple_read(stream, samples.data(), sizeof samples, &error) < 0) {
        pa_simple_free(stream);
        decoder_.end();
        session.send(QX_STATUS_DICTATION_ENDED);
        return std::nullopt;
      }
      decoder_.feed(samples);
      std::string text = decoder_.hypothesis();
      if (!text.empty() && text != last) {
        session.send(QX_STATUS_DICTATION_PARTIAL, text);
        last = std::move(text);
      }
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Request> queue_;  // guarded by lock_
  SpeechDecoder decoder_;      // the worker's alone
};

}  // namespace
}  // namespace orvane

extern "C" void qx_dictation_start(const char* locale, void* ctx, BridgeCompletion callback) {
  orvane::Worker::instance().post(
      {orvane::Post::start, locale ? std::string(locale) : std::string(), ctx, callback});
}

extern "C" void qx_dictation_stop(void) {
  orvane::Worker::instance().post({orvane::Post::stop, {}, nullptr, nullptr});
}

extern "C" void qx_dictation_cancel(void) {
  orvane::Worker::instance().post({orvane::Post::cancel, {}, nullptr, nullptr});
}
