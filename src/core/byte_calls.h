#pragma once
// The page bridge's byte road: calls that the web-process extension of window "main" carries
// as raw bytes (the large text of a seal or an open). They pass the checks every script message
// passes (invoke key, window "main", our scheme on host localhost) and then the command gate.
// Main thread only.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace orvane {

// The folder of the extension, beside the program (<dir>/web-extensions, where the build puts
// it and an install or update lays it); none when it is not there. The page then keeps to the
// script message.
std::optional<std::filesystem::path> page_extension_folder(const std::filesystem::path& program);

// Before the context's first web process: loads the extension found beside this program.
void use_page_extension(WebKitWebContext* context);

// Answers the extension's byte calls from `view`'s page, by user message and over the socket
// it hands the page when asked (src/byte_channel/byte_socket.h), each call checked when it comes.
void install_byte_call_handler(WebKitWebView* view);

}  // namespace orvane
