#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "native/core/bridge_contract.h"
#include "native/misc/qx_misc.h"
#include "native/ocr/ocr_image.h"
#include "native/ocr/qx_ocr.h"

namespace orvane {
namespace {

// One long-lived worker: recognitions run one after another, never on the caller's thread, and
// each on this thread alone.
class OcrWorker {
 public:
  void post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    jobs_.push_back(std::move(job));
    ready_.notify_one();
  }

 private:
  [[noreturn]] void run() {
    // tesseract's loops ask for teams of a fixed size, past any thread count; with no active
    // levels this thread runs them alone. Set on this thread through the runtime, it holds
    // whatever the runtime read from the environment as it loaded. A team spins on every core
    // while it waits: on a busy machine, seconds to minutes per photo.
    omp_set_max_active_levels(0);
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::thread thread_;
};

OcrWorker& worker() {
  // Never destroyed: the worker thread may still be waiting when the process ends.
  static auto* instance = new OcrWorker();
  return *instance;
}

// The tesseract data name of the user's first language, when it is not English.
std::string preferred_traineddata() {
  char tag[64] = {0};
  qx_preferred_language(tag, sizeof tag);
  const std::string lang = std::string(tag).substr(0, 2);
  static const std::pair<const char*, const char*> names[] = {
      {"de", "deu"}, {"nl", "nld"}, {"fr", "fra"}, {"es", "spa"}, {"it", "ita"}, {"pt", "por"},
      {"sv", "swe"}, {"da", "dan"}, {"nb", "nor"}, {"no", "nor"}, {"pl", "pol"}};
  for (const auto& [code, name] : names)
    if (lang == code) return name;
  return {};
}

std::string languages_to_load() {
  const std::string extra = preferred_traineddata();
  if (extra.empty()) return "eng";
  for (const char* dir : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tessdata"}) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(dir) / (extra + ".traineddata"), error))
      return "eng+" + extra;
  }
  return "eng";
}

void trim(std::string& s) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && blank(s[start])) ++start;
  s.erase(0, start);
}

std::optional<std::string> recognise(const OcrImage& image) {
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // Only the data files are read; no image is ever opened by name.
  if (api->Init(nullptr, languages_to_load().c_str(), tesseract::OEM_LSTM_ONLY) != 0 &&
      api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
    return std::nullopt;
  api->SetVariable("debug_file", "/dev/null");
  api->SetImage(image.pixels.data(), image.width, image.height, image.bytes_per_pixel,
                image.bytes_per_line);
  if (api->Recognize(nullptr) != 0) {
    api->End();
    return std::nullopt;
  }
  std::string out;
  std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
  if (it) {
    do {
      std::unique_ptr<char[]> line(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
      if (!line) continue;
      std::string text(line.get());
      trim(text);
      if (text.empty()) continue;
      if (!out.empty()) out += '\n';
      out += text;
    } while (it->Next(tesseract::RIL_TEXTLINE));
  }
  api->End();
  return out;
}

}  // namespace
}  // namespace orvane

extern "C" void qx_read_text(const uint8_t* bytes, intptr_t count, void* ctx, BridgeCompletion cb) {
  auto reply = std::make_shared<orvane::Reply>(ctx, cb);
  if (bytes == nullptr || count < 1) {
    reply->send(QX_STATUS_FAILED);
    return;
  }
  std::vector<uint8_t> copy(bytes, bytes + count);
  orvane::worker().post([reply, copy = std::move(copy)] {
    const auto image = orvane::decode_for_ocr(copy);
    if (!image) return reply->send(QX_STATUS_FAILED);
    const auto text = orvane::recognise(*image);
    if (!text) return reply->send(QX_STATUS_FAILED);
    reply->send(QX_STATUS_OK, std::span<const uint8_t>(
                                  reinterpret_cast<const uint8_t*>(text->data()), text->size()));
  });
}
