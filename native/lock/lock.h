#pragma once
// The vault's platform calls: enclave wrapping of the vault key, device-owner checks, idle time
// and the watcher for sleep, screen lock and session switch. C entry points; the asynchronous
// ones return at once and complete exactly once through the completion (status codes: 0 ok,
// 1 failure, 2 cancelled, 3 denied, 4 unavailable). The bytes passed to a completion are valid
// only during the call.
#include <stdbool.h>
#include <stdint.h>

#include "native/core/bridge_status.h"

#ifdef __cplusplus
extern "C" {
#endif

bool qx_secure_enclave_available(void);
bool qx_biometrics_available(void);
// Runs on the caller's thread and completes before it returns: 0 with the wrapped key, 1 or 4.
void qx_lock_wrap(const uint8_t* key, intptr_t key_len, void* ctx, BridgeCompletion done);
// Completes later with 0 and the 32 key bytes, or 1, 2, 3 (4 where no enclave exists).
void qx_lock_unwrap(const uint8_t* blob, intptr_t blob_len, const char* reason, void* ctx,
                    BridgeCompletion done);
// What a device-owner check is for; each has its own polkit action, whose message says it.
#define QX_OWNER_UNLOCK 0
#define QX_OWNER_LOCK_ON 1
#define QX_OWNER_LOCK_OFF 2
// Device-owner authentication; completes later with 0, 2 or 3, never with bytes. A purpose
// outside the three is refused (3).
void qx_owner_check(int32_t purpose, const char* reason, void* ctx, BridgeCompletion done);
// Seconds since the last input event; NaN when it cannot be read.
double qx_idle_seconds(void);
// Calls callback(1) before the system sleeps and callback(2) when the screen locks or the
// session stops being active. Registration and delivery happen on the main context.
void qx_watch_sleep(void (*callback)(int32_t kind));

#ifdef __cplusplus
}
#endif
