/*
 * Tests how a window's position and size are stored as JSON text, read back and fitted to a
 * screen. Text that fails a check reads as no place at all, so a caller gets either a complete
 * place or none. Fitting is separate from parsing: it takes a kept place, a screen area and a
 * minimum size, and returns the adjusted place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/settings/window_place.h"

namespace orvane {
namespace {

TEST(WindowPlace, TheFileReadsBackWhatWasWritten) {
  // The negative x stands for a screen to the left of the origin, so parsing must accept it.
  for (const WindowPlace& place :
       {WindowPlace{40, 60, 1180, 820, false}, WindowPlace{-1900, 0, 900, 700, true}}) {
    EXPECT_EQ(parse_window_place(window_place_text(place)), place);
  }
  EXPECT_EQ(window_place_text({40, 60, 1180, 820, false}),
            R"({"x":40,"y":60,"width":1180,"height":820,"maximized":false})");
}

TEST(WindowPlace, AFileThatIsNotOursReadsAsNone) {
  // Zero and negative sizes are refused, though a negative position is valid. 4294967296 is one
  // past the 32-bit range. The last text is valid JSON behind 2000 spaces, so its length alone
  // gets it refused.
  const std::vector<std::string> texts = {
      "",
      "hello",
      "[1,2]",
      R"({"x":0,"y":0,"width":800})",
      R"({"x":0,"y":0,"width":800,"height":600})",
      R"({"x":0,"y":0,"width":800,"height":600,"maximized":"no"})",
      R"({"x":0,"y":0,"width":800.5,"height":600,"maximized":false})",
      R"({"x":0,"y":0,"width":0,"height":600,"maximized":false})",
      R"({"x":0,"y":0,"width":800,"height":-600,"maximized":false})",
      R"({"x":4294967296,"y":0,"width":800,"height":600,"maximized":false})",
      R"({"x":0,"x":0,"y":0,"width":800,"height":600,"maximized":false})",
      R"({"x":0,"y":0,"width":800,"height":600,"maximized":false} trailing)",
      std::string(2000, ' ') + R"({"x":0,"y":0,"width":800,"height":600,"maximized":false})",
  };
  for (const auto& text : texts) EXPECT_EQ(parse_window_place(text), std::nullopt) << text;
}

TEST(WindowPlace, AKeptPlaceIsFittedToTheScreenItOpensOn) {
  const ScreenArea screen{0, 0, 1280, 900};
  const ScreenArea right{1280, 24, 1920, 1056};  // a second screen, below a panel
  struct Case {
    const char* name;
    WindowPlace kept;
    ScreenArea area;
    WindowPlace expected;
  };
  // The size is limited to the screen, then raised to the minimum of 720 by 520, so the minimum
  // wins on a 640 by 480 screen. The position then moves until the window fits: on the 1280 wide
  // screen, a 1000 wide window kept at x 5000 comes back to 280. If it cannot fit, it starts at
  // the screen's origin. The maximized flag passes through unchanged.
  const std::vector<Case> cases = {
      {"inside stays", {40, 60, 1000, 700, false}, screen, {40, 60, 1000, 700, false}},
      {"off to the right comes back",
       {5000, 60, 1000, 700, false},
       screen,
       {280, 60, 1000, 700, false}},
      {"above and left comes back",
       {-300, -50, 1000, 700, false},
       screen,
       {0, 0, 1000, 700, false}},
      {"too large shrinks to the screen",
       {10, 10, 1600, 1200, true},
       screen,
       {0, 0, 1280, 900, true}},
      {"too small grows to the minimum",
       {100, 100, 300, 200, false},
       screen,
       {100, 100, 720, 520, false}},
      {"a screen smaller than the minimum",
       {50, 50, 800, 600, false},
       {0, 0, 640, 480},
       {0, 0, 720, 520, false}},
      {"another screen's origin", {1000, 0, 1000, 700, false}, right, {1280, 24, 1000, 700, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fit_window_place(c.kept, c.area, 720, 520), c.expected) << c.name;
}

}  // namespace
}  // namespace orvane
