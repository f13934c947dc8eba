#pragma once
// The two ends of one page call as the message handler sees them: reading the bridge's message
// (a JSC value) into a command call and its invoke key, and making the value the page's promise
// is answered with. Main thread (JSC values belong to their context's thread).
#include <jsc/jsc.h>

#include "src/host_base/command_args.h"

#include <optional>
#include <string>

namespace orvane {

// The command name as sent; empty when `cmd` is not a text.
std::string page_command_name(JSCValue* message);
// The invoke key as sent; none when absent or not a text.
std::optional<std::string> page_invoke_key(JSCValue* message);
// The name and the arguments; read only once the message is accepted.
CommandCall read_page_call(JSCValue* message);

// A new reference, for webkit_script_message_reply_return_value.
JSCValue* page_reply_value(JSCContext* context, const CommandResult& result);

}  // namespace orvane
