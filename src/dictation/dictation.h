#pragma once
// The host's side of dictation: the two command bodies (main thread), the callback that turns
// the recogniser's events into "dictation" messages, and the quiet stop of the shell.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/host_base/command_result.h"
#include "src/host_base/web_message_types.h"

namespace orvane {

CommandResult cmd_dictation_start(const std::string& locale);
CommandResult cmd_dictation_stop();

// The first 20 of the tag's characters among 0-9, A-Z, a-z, "_" and "-"; others are skipped.
std::string filter_dictation_locale(std::string_view locale);

// The message kind of a dictation status (every status without a kind of its own: failed).
DictationKind dictation_kind_for_status(std::int32_t status);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string decode_utf8_replacing(std::string_view bytes);

// The recogniser's callback: one "dictation" message to the page. Any thread.
extern "C" void on_dictation_event(void* ctx, std::int32_t status, const std::uint8_t* bytes,
                                   std::intptr_t count);

// Ends a running session without any message: window "main" is loading a new page or gone.
void stop_dictation_quietly();

}  // namespace orvane
