#include "src/core/byte_call_gate.h"

#include "src/core/bridge_script.h"

namespace orvane {

std::optional<CommandCall> accepted_byte_call(ByteCallRequest request, std::string page_uri,
                                              bool from_main_view, std::string_view expected_key) {
  const std::string_view text_key = byte_road_text_key(request.command);
  if (text_key.empty() ||
      !page_message_accepted({std::move(request.key), std::move(page_uri), from_main_view},
                             expected_key))
    return std::nullopt;
  Json args = Json::object();
  args[std::string(text_key)] = std::move(request.text);
  args["label"] = std::move(request.label);
  return CommandCall{std::move(request.command), std::move(args)};
}

}  // namespace orvane
