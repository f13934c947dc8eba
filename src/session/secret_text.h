#pragma once
// Wiping of texts that held a secret (verifier, authorization code, tokens, the serialised
// session). Every byte of the buffer is zeroed, not only the used part, so nothing is left in the
// spare capacity or the short-string buffer.
#include <openssl/crypto.h>

#include <string>

namespace orvane {

inline void wipe_string(std::string& text) {
  OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
}

// Wipes the text when the scope ends, on every way out.
class WipeOnExit {
 public:
  explicit WipeOnExit(std::string& text) : text_(text) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { wipe_string(text_); }

 private:
  std::string& text_;
};

// Appends to a secret text without leaving a copy behind: when the buffer must grow, the new
// buffer is made first and the old one wiped before it is released.
inline void append_secret(std::string& text, const char* data, size_t size) {
  if (text.size() + size > text.capacity()) {
    std::string grown;
    grown.reserve((text.size() + size) * 2);
    grown.append(text);
    wipe_string(text);
    text.swap(grown);
  }
  text.append(data, size);
}

// Moves a secret text into `to` by copying and wiping, since moving or swapping a short string
// copies its bytes through buffers that nobody wipes.
inline void move_secret(std::string& from, std::string& to) {
  wipe_string(to);
  to.reserve(from.size());
  to.append(from);
  wipe_string(from);
}

}  // namespace orvane
