#pragma once
// Desktop notifications and scheduled reminder notifications over
// org.freedesktop.Notifications. Every call queues its work, in order, on one scheduler thread
// with its own main context and returns at once; completions and the response callback run on
// that thread. Texts are NUL-terminated UTF-8 (a null pointer reads as the empty text).
#include <stdint.h>

#include "native/core/bridge_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// (identifier, action word): "open", "done", "hour" or "tomorrow".
typedef void (*QxReminderResponse)(const char* identifier, const char* action);
// Called on the main thread with the activation token of a click (may be empty) just before
// the application is activated; the shell hands it to its window.
typedef void (*QxActivationHook)(const char* token);
// Called on the main thread when the background mode is to end.
typedef void (*QxBackgroundStopped)(void);

// (0, none) when a notification server answers, else (3, none).
void qx_notify_permission(void* ctx, BridgeCompletion completion);
// (0, "granted") when a notification server answers, else (0, "denied").
void qx_notify_status(void* ctx, BridgeCompletion completion);
// Shows a plain notification now. Failures are not reported.
void qx_notify(const char* title, const char* body);

// Stores the callback, reads the scheduler file and shows, once, what came due while the
// application was closed. The application delivers reminders only while no background mode
// runs; an action the background mode took arrives through the callback all the same.
void qx_reminders_init(QxReminderResponse callback);
// Runs this process as the background mode, with the scheduler file and the notification
// server only: it takes reminder delivery over and hands each action on a reminder to the
// application, starting `program` when it is not running. `stopped` runs when delivery passes
// to a newer background mode or no session bus can be reached. Call it before any other qx_
// function of this unit; the caller runs the main loop.
void qx_reminders_serve(const char* program, QxBackgroundStopped stopped);
void qx_reminders_set_activation_hook(QxActivationHook hook);
// Titles of the three actions, kept for notifications shown from now on.
void qx_reminders_categories(const char* done, const char* hour, const char* tomorrow);
// JSON array of {identifier, title, body, trigger}: (0, decimal count accepted) or (1, none).
void qx_reminders_schedule(const char* items, void* ctx, BridgeCompletion completion);
// (0, JSON array of the pending reminder identifiers).
void qx_reminders_pending(void* ctx, BridgeCompletion completion);
// JSON array of identifiers whose pending requests go.
void qx_reminders_cancel(const char* identifiers);
// JSON array of bare reminder ids whose shown notifications are closed.
void qx_reminders_clear_delivered(const char* reminder_ids);

#ifdef __cplusplus
}
#endif
