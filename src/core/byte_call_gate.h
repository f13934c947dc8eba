#pragma once
// The rule a byte call of the web-process extension must meet before it reaches the command
// gate: the rule every script message meets (page_message_accepted), and a command that takes
// the byte road at all. It needs nothing of the call's text, so it is met before the text is
// read. Pure; any thread.
#include "src/byte_channel/byte_call.h"
#include "src/host_base/command_args.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Whether a call of `command` with `key` is taken. `page_uri` and `from_main_view` are the
// view's, as for a message.
bool byte_call_allowed(std::string_view command, std::string key, std::string page_uri,
                       bool from_main_view, std::string_view expected_key);
// The command call a taken request makes: its text under the command's text key beside
// `label`.
CommandCall byte_call_command(ByteCallRequest request);
// Both: the command call, or none when the request is refused.
std::optional<CommandCall> accepted_byte_call(ByteCallRequest request, std::string page_uri,
                                              bool from_main_view, std::string_view expected_key);

}  // namespace orvane
