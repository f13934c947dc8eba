#pragma once
// Text recognition of a photo on this computer. The bytes are an image file (PNG, JPEG, HEIF,
// WebP, ... whatever the installed image loaders read); the answer is the recognised lines
// joined with "\n", no trailing line feed. Runs on one worker thread, which the recognition
// library's parallel loops never leave.
#include <stdint.h>

#include "native/core/bridge_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Copies the bytes and returns at once; `cb` is called exactly once, from the worker thread:
// QX_STATUS_OK with the UTF-8 text (possibly empty), or QX_STATUS_FAILED with no bytes (null
// or empty input, not an image, over the pixel cap, recognition error).
void qx_read_text(const uint8_t* bytes, intptr_t count, void* ctx, BridgeCompletion cb);

#ifdef __cplusplus
}
#endif
