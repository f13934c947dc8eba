#pragma once
// The rule a byte call of the web-process extension must meet before it reaches the command
// gate: the rule every script message meets (page_message_accepted), and a command that takes
// the byte road at all. Pure; any thread.
#include "src/byte_channel/byte_call.h"
#include "src/host_base/command_args.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The command call the request makes, its text under the command's text key beside `label`;
// none when it is refused. `page_uri` and `from_main_view` are the view's, as for a message.
std::optional<CommandCall> accepted_byte_call(ByteCallRequest request, std::string page_uri,
                                              bool from_main_view, std::string_view expected_key);

}  // namespace orvane
