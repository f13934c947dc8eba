#pragma once
// Status codes and the completion callback type shared by every asynchronous qx_ call.
// C-compatible so the platform layer can be called from either side.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  QX_STATUS_OK = 0,  // the bytes carry the result
  QX_STATUS_FAILED = 1,
  QX_STATUS_CANCELLED = 2,    // by the user
  QX_STATUS_DENIED = 3,       // or authentication failed
  QX_STATUS_UNAVAILABLE = 4,  // on this machine
  QX_STATUS_DICTATION_PARTIAL = 10,
  QX_STATUS_DICTATION_FINAL = 11,
  QX_STATUS_DICTATION_ENDED = 12,
  QX_STATUS_DICTATION_NO_MICROPHONE = 13,  // no sound service, or no source to record from
};

// (context, status, bytes, count): the bytes are valid only during the call; a null pointer or
// a count of 0 means no data.
typedef void (*BridgeCompletion)(void* ctx, int32_t status, const uint8_t* bytes, intptr_t count);

#ifdef __cplusplus
}
#endif
