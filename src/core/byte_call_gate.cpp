/*
 * Decides whether a byte call is taken and turns a taken one into a command call, with the check
 * done before any of the request is moved.
 */
#include "src/core/byte_call_gate.h"

#include "src/core/bridge_script.h"

namespace orvane {

bool byte_call_allowed(std::string_view command, std::string key, std::string page_uri,
                       bool from_main_view, std::string_view expected_key) {
  // A command without a text key is refused here, whatever its key or page.
  return !byte_road_text_key(command).empty() &&
         page_message_accepted({std::move(key), std::move(page_uri), from_main_view}, expected_key);
}

CommandCall byte_call_command(ByteCallRequest request) {
  Json args = Json::object();
  // The text key is looked up while `request.command` still holds the name; it is moved out only
  // in the return.
  args[std::string(byte_road_text_key(request.command))] = std::move(request.text);
  args["label"] = std::move(request.label);
  return CommandCall{std::move(request.command), std::move(args)};
}

std::optional<CommandCall> accepted_byte_call(ByteCallRequest request, std::string page_uri,
                                              bool from_main_view, std::string_view expected_key) {
  // The key is copied, since `request` must stay whole for the step after.
  if (!byte_call_allowed(request.command, request.key, std::move(page_uri), from_main_view,
                         expected_key))
    return std::nullopt;
  return byte_call_command(std::move(request));
}

}  // namespace orvane
