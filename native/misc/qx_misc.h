#pragma once
// Small platform calls: open a link in the user's default application, start a fresh copy of
// the application, ask a two-button question, read the first preferred language, follow the
// desktop's colour scheme, find the Downloads folder and show it in the file manager.
// Texts are NUL-terminated UTF-8 (see c_string); the caller keeps ownership.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called once on the main thread when a launch has ended: `opened` is false when no default
// application could be started for the link (none is set up, or its program failed to start).
typedef void (*qx_open_url_done)(void* context, bool opened);

// True when `url` (null = empty) has the scheme exactly "https" or "mailto", is at most 32 KiB
// long and was handed to the default handler; the launch itself runs on the main thread, and
// `done` (may be null) then hears its outcome. On false, `done` is never called. Any thread;
// never blocks; never goes through a shell.
bool qx_open_url(const char* url, qx_open_url_done done, void* context);

// Starts a new instance of this executable with the same arguments once this process has
// gone, then ends this process with status 0. Main thread.
void qx_relaunch(void);
// The same, starting `executable` instead (after an update, /proc/self/exe still names the old
// version). Call once the main loop has ended.
void qx_relaunch_into(const char* executable);

// A modal warning dialog with two buttons; 0 when the first was chosen, 1 for any other way
// of closing it. Runs on the main thread; from another thread it blocks until answered.
int32_t qx_alert(const char* title, const char* message, const char* first_button,
                 const char* second_button);

// Writes the first preferred language tag (e.g. "de-DE"), or "en", truncated to fit with its
// NUL. Does nothing for a null buffer or a size of 0 or less. Any thread.
void qx_preferred_language(char* buffer, ptrdiff_t size);

// The desktop's colour-scheme preference, in the settings portal's values: 0 none, 1 dark,
// 2 light.
typedef void (*qx_color_scheme_callback)(int32_t scheme);

// Reports the preference once it is known and again on every change, on the main thread: the
// settings portal's org.freedesktop.appearance color-scheme, else GSettings
// org.gnome.desktop.interface color-scheme when that schema and key are installed, else
// nothing. Call once. Main thread; never blocks.
void qx_watch_color_scheme(qx_color_scheme_callback callback);

// Writes the user's Downloads folder (the desktop's configured one, else "Downloads" in the
// home folder) with its NUL; false when there is none or it does not fit. The folder may not
// exist yet. Main thread (the desktop's folder list is read once and cached).
bool qx_downloads_folder(char* buffer, ptrdiff_t size);

// True when `path` is an absolute path of an existing folder and was handed to the default
// file manager; the launch runs on the main thread and its outcome is not reported. Any
// thread; never blocks; never goes through a shell.
bool qx_open_folder(const char* path);

#ifdef __cplusplus
}
#endif
