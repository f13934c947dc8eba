#pragma once
// The web view's prefers-color-scheme follows only GTK's gtk-application-prefer-dark-theme, so
// the desktop's own colour-scheme preference is mirrored into it, live. Main thread.
namespace orvane {
void follow_desktop_color_scheme();
}
