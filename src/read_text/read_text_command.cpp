// read_text: the photo's bytes in standard Base64 in, the recognised lines out.
#include <string>

#include "native/core/bridge_contract.h"
#include "native/core/strict_base64.h"
#include "native/ocr/qx_ocr.h"
#include "src/read_text/read_text_command.h"
#include "src/session/callback_url.h"

namespace orvane {
namespace {

// Counted in Base64 characters, before decoding: four characters carry three bytes, so at most
// 30,000,000 image bytes get through.
constexpr std::size_t kMaxImageBase64 = 40'000'000;

}  // namespace

CommandResult cmd_read_text(const std::string& image_base64) {
  if (image_base64.size() > kMaxImageBase64) return CommandResult::failure(StatusCode::too_large);
  const auto bytes = base64_decode_strict(image_base64);
  if (!bytes) return CommandResult::failure(StatusCode::bad_image);
  PendingBridgeCall call = start_bridge_call();
  qx_read_text(bytes->data(), static_cast<intptr_t>(bytes->size()), call.ctx,
               bridge_reply_callback);
  // Blocks this worker until the call yields a result or none; bytes is a local and stays alive
  // meanwhile.
  const std::optional<BridgeResult> result = call.result.wait();
  // The missing result is tested first, since status and bytes are read through it. Text that is
  // not valid UTF-8 also answers failed.
  if (!result || result->status != QX_STATUS_OK ||
      !is_valid_utf8(std::string_view(reinterpret_cast<const char*>(result->bytes.data()),
                                      result->bytes.size())))
    return CommandResult::failure(StatusCode::failed);
  return CommandResult::success(std::string(result->bytes.begin(), result->bytes.end()));
}

}  // namespace orvane
