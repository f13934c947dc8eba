/*
 * Keeps the main window's place as a small JSON file and fits a kept place to a screen. Loading
 * passes the bounded text through the strict reader and then demands each key, so the result is a
 * complete place or none. Fitting is separate arithmetic, done one axis at a time, and does not
 * touch the file.
 */
#include "src/settings/window_place.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "native/core/atomic_file.h"
#include "src/host_base/app_state.h"
#include "src/host_base/command_result.h"
#include "src/settings/strict_json.h"

namespace orvane {
namespace {

constexpr std::size_t kMaxWindowPlaceNesting = 4;

// Fractions are refused by type, so 10.0 fails just as 10.5 does.
std::optional<int> as_int(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  const auto n = value.get<std::int64_t>();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(n);
}

// One axis: the length capped by the room there is (but not below the minimum), the start
// moved in so that the whole length lies within the room.
void fit_axis(int& start, int& length, int room_start, int room, int minimum) {
  // With a room of 1000 from 0, a minimum of 400 and a length of 800, a start of 500 moves to 200.
  // The minimum is applied last, so it wins over the room.
  length = std::max(minimum, std::min(length, room));
  // Must come before the clamp: a minimum of 400 in a room of 300 would put the clamp's upper
  // bound below its lower one, which std::clamp does not allow.
  if (length >= room) {
    start = room_start;
    return;
  }
  start = std::clamp(start, room_start, room_start + room - length);
}

}  // namespace

std::string window_place_text(const WindowPlace& place) {
  Json j = Json::object();
  j["x"] = place.x;
  j["y"] = place.y;
  j["width"] = place.width;
  j["height"] = place.height;
  j["maximized"] = place.maximized;
  return j.dump();
}

std::optional<WindowPlace> parse_window_place(std::string_view text) {
  if (text.size() > kMaxWindowPlaceFileBytes) return std::nullopt;
  auto parsed = parse_json_rejecting_duplicates(text, kMaxWindowPlaceNesting);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& j = *parsed;
  WindowPlace place;
  // Unlike the settings file, a missing key is not filled with a default. An early return drops
  // the partly filled `place`.
  for (auto [key, field] : {std::pair{"x", &place.x}, std::pair{"y", &place.y},
                            std::pair{"width", &place.width}, std::pair{"height", &place.height}}) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    auto n = as_int(*it);
    if (!n) return std::nullopt;
    *field = *n;
  }
  // Only sizes must be positive; a negative x or y passes, as a screen may lie left of or above
  // the origin.
  if (place.width <= 0 || place.height <= 0) return std::nullopt;
  auto maximized = j.find("maximized");
  if (maximized == j.end() || !maximized->is_boolean()) return std::nullopt;
  place.maximized = maximized->get<bool>();
  return place;
}

WindowPlace fit_window_place(const WindowPlace& place, const ScreenArea& area, int min_width,
                             int min_height) {
  // Copying first carries `maximized` over unchanged.
  WindowPlace fitted = place;
  fit_axis(fitted.x, fitted.width, area.x, area.width, min_width);
  fit_axis(fitted.y, fitted.height, area.y, area.height, min_height);
  return fitted;
}

std::optional<std::filesystem::path> window_place_path() {
  auto dir = settings_dir();
  if (!dir) return std::nullopt;
  return *dir / "window.json";
}

std::optional<WindowPlace> load_window_place() {
  const auto path = window_place_path();
  if (!path) return std::nullopt;
  const auto text = read_regular_file(*path, kMaxWindowPlaceFileBytes);
  if (!text) return std::nullopt;
  return parse_window_place(*text);
}

bool save_window_place(const WindowPlace& place) {
  // One mutex for all calls, so two threads cannot write the file at once through here.
  static std::mutex writer;
  const auto path = window_place_path();
  if (!path) return false;
  std::lock_guard lock(writer);
  return write_file_atomically(*path, window_place_text(place));
}

}  // namespace orvane
