#pragma once
// Native-to-page messages: one "orvane-mac" DOM event on window "main", whose detail is the
// message object. Best effort: dropped before setup, while window "main" does not exist, or
// while its page is loading. Any thread; the evaluation always happens on the main thread.
#include "src/lib/command_result.h"

#include <string>

namespace orvane {

// The evaluated script: compact JSON with every object's keys in ascending byte order.
std::string web_message_script(const Json& message);

void send_to_web(const Json& message);

}  // namespace orvane
