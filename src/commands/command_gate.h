#pragma once
// What the page's calls pass before the dispatcher: the permitted set, the event commands'
// null answers and the answer for a permitted name the dispatcher does not handle. Main thread.
#include "src/commands/dispatcher.h"

namespace orvane {

// A name longer than any command's is left out of the text: it is not echoed.
std::string not_allowed_text(std::string_view command);
std::string not_found_text(std::string_view command);

// Answers exactly once (now or, for async commands, later from a worker).
void handle_command_call(const CommandCall& call, const Responder& responder);

}  // namespace orvane
