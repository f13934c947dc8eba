/*
 * Forwards start, stop and cancel to the native recogniser and turns its callbacks into page
 * messages. Starting filters the locale and registers on_dictation_event; each callback then maps
 * the status to a kind, repairs the text to valid UTF-8 and sends both with send_to_web. No state
 * is kept here between calls, so a callback works from its own arguments alone.
 */
#include "src/dictation/dictation.h"

#include "native/core/bridge_status.h"
#include "native/dictation/qx_dictation.h"
#include "src/host_base/web_messages.h"

namespace orvane {
namespace {

constexpr std::size_t kLocaleChars = 20;

bool locale_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '-';
}

// Length of the valid UTF-8 sequence at `at`, or 0.
std::size_t sequence_length(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Bounds for the second byte only. The narrowed cases below rule out overlong forms such as E0
  // 80 80 and values above U+10FFFF such as F4 90 80 80.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid; this test must come before the reads
  // past the lead byte.
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string filter_dictation_locale(std::string_view locale) {
  std::string out;
  for (char c : locale) {
    // The limit counts kept characters, so skipped ones do not use it up.
    if (out.size() == kLocaleChars) break;
    if (locale_char(c)) out += c;
  }
  return out;
}

DictationKind dictation_kind_for_status(std::int32_t status) {
  switch (status) {
    case QX_STATUS_DENIED:
      return DictationKind::denied;
    case QX_STATUS_UNAVAILABLE:
      return DictationKind::unavailable;
    case QX_STATUS_DICTATION_PARTIAL:
      return DictationKind::partial;
    case QX_STATUS_DICTATION_FINAL:
      return DictationKind::final;
    case QX_STATUS_DICTATION_ENDED:
      return DictationKind::ended;
    case QX_STATUS_DICTATION_NO_MICROPHONE:
      return DictationKind::no_microphone;
    default:
      return DictationKind::failed;
  }
}

std::string decode_utf8_replacing(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Moving on by one byte keeps a valid character behind a bad lead: C3 41 gives U+FFFD and
      // "A", while a truncated E2 82 gives two U+FFFD.
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

extern "C" void on_dictation_event(void*, std::int32_t status, const std::uint8_t* bytes,
                                   std::intptr_t count) {
  // Stays empty for null or empty bytes; the message is sent all the same, as the status alone
  // matters to the page.
  std::string text;
  if (bytes && count > 0)
    text = decode_utf8_replacing(
        std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
  send_to_web(WebMessage::dictation(dictation_kind_for_status(status), text));
}

void stop_dictation_quietly() {
  qx_dictation_cancel();
}

// The outcome arrives only as "dictation" messages; the commands answer null at once.
CommandResult cmd_dictation_start(const std::string& locale) {
  const std::string filtered = filter_dictation_locale(locale);
  // The locale pointer is valid only until this function returns, since it belongs to a local
  // string.
  qx_dictation_start(filtered.c_str(), nullptr, on_dictation_event);
  return CommandResult::success(nullptr);
}

CommandResult cmd_dictation_stop() {
  qx_dictation_stop();
  return CommandResult::success(nullptr);
}

}  // namespace orvane
