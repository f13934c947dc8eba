#pragma once
// Running a command body that takes two texts of the call's arguments. The texts it is given
// are copies of the page's arguments and may be the page's plain text (a seal's), so they are
// wiped on every way out, once the body has answered. Any thread the dispatcher runs it on.
#include "src/host_base/command_args.h"

#include <string>
#include <string_view>

namespace orvane {

using TwoTextBody = CommandResult (*)(const std::string&, const std::string&);

// The first key's failure when it cannot be read, else the second's, else the body's answer.
CommandResult run_with_two_texts(const CommandArgs& args, std::string_view first,
                                 std::string_view second, TwoTextBody body);

}  // namespace orvane
