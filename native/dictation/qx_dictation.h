#pragma once
// Dictation on the device: pocketsphinx over a PulseAudio record stream. One worker thread owns
// the decoder, the stream and the session's callback; these calls only post to it and return at
// once. The callback runs on the worker, with the statuses of bridge_status.h: 10 partial text,
// 11 final text, 12 ended, 3 denied, 4 unavailable, 13 no microphone (no sound service or no
// source), 1 failed.
#include "native/core/bridge_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Starts a session for `locale` (NUL-terminated UTF-8 or null), replacing any earlier one, whose
// further events are dropped.
void qx_dictation_start(const char* locale, void* ctx, BridgeCompletion callback);
// Ends the running session: its final text (when any) and "ended" follow.
void qx_dictation_stop(void);
// Ends the running session without any further callback.
void qx_dictation_cancel(void);

#ifdef __cplusplus
}
#endif
