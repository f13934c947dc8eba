#pragma once
// Where window "main" was and how large, kept in "window.json" beside "settings.json" so the
// next window opens there again; and how a kept place is fitted to the screen it opens on.
// No GTK here; any thread. Writers are serialised by one mutex of this unit.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Position of the window's top-left corner and its inner size, in logical pixels; `maximized`
// is kept apart, so that the size is the one to come back to when the window is unmaximized.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;

  bool operator==(const WindowPlace&) const = default;
};

// A screen's work area (without panels), as the display reports it.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

inline constexpr std::size_t kMaxWindowPlaceFileBytes = 1024;

// The file's text, and its reading back: none for anything but one object of these five keys
// with sizes above zero (a key given twice, a fraction or a value out of range included).
std::string window_place_text(const WindowPlace& place);
std::optional<WindowPlace> parse_window_place(std::string_view text);

// The place moved and shrunk as little as needed to lie within `area`, never smaller than the
// minimum size (a screen smaller than that gets the minimum at its top-left corner).
WindowPlace fit_window_place(const WindowPlace& place, const ScreenArea& area, int min_width,
                             int min_height);

// settings_dir() joined with "window.json"; none while that folder is unknown.
std::optional<std::filesystem::path> window_place_path();
// The kept place; none when there is no folder, no file, or the file is not ours.
std::optional<WindowPlace> load_window_place();
// Writes the file atomically (0600); false when there is no folder or the write fails.
bool save_window_place(const WindowPlace& place);

}  // namespace orvane
