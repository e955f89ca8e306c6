// The example panels scene as a person meets it: the binary opens it by its short path
// (`--scene examples/panels.json`) in a window under a virtual display, recorded taps
// click through its buttons, and the screenshot shows the panel each path ends on.
// Skipped, with a message, without xvfb-run.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/render/Image.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace salto {
namespace {

/// A tap of one frame at (x, y) window pixels from the bottom left, as the input file
/// writes it: pressed in `frame`, released in the next.
std::string Tap(int frame, int x, int y) {
  return std::to_string(frame) + " 1 1 0 " + std::to_string(x) + " " + std::to_string(y) + " 0 0\n" +
         std::to_string(frame + 1) + " 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " 0 0\n";
}

// Button centres at 540 × 960 (the canvas's 1080 × 1920 units at half scale).
constexpr int kFirstButton = 480;   // Open B on A, Open B on B
constexpr int kSecondButton = 350;  // Open D on A, Open C on B, Open A on C and D
constexpr int kThirdButton = 220;   // Open H on A
constexpr int kHome = 67;           // the footer's Home, above every panel

struct Path {
  const char* name;
  std::string taps;  ///< the input file's sample lines
  Color background;  ///< what the top left corner shows at the end
};

TEST(ExamplePanelsWindowTest, TappingThroughTheButtonsShowsThePanelEachPathLeadsTo) {
  if (!test::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: the window test needs a virtual display";
  const Color a = Color::FromBytes(0xFF, 0xE9, 0xA8);
  const Path paths[] = {
      {"opens on A", "", a},
      {"A, B, then C from its template", Tap(3, 270, kFirstButton) + Tap(8, 270, kSecondButton),
       Color::FromBytes(0xD4, 0xF5, 0xE2)},
      {"A, then the throw-away D", Tap(3, 270, kSecondButton), Color::FromBytes(0xFF, 0xD6, 0xE2)},
      {"A, then D, back to A, D again", Tap(3, 270, kSecondButton) + Tap(8, 270, kSecondButton) + Tap(13, 270, kSecondButton),
       Color::FromBytes(0xFF, 0xD6, 0xE2)},
      {"A, then H: no panel, the camera's colour", Tap(3, 270, kThirdButton), Color::FromBytes(0xD9, 0xD3, 0xE8)},
      {"A, H, then Home", Tap(3, 270, kThirdButton) + Tap(8, 270, kHome), a},
  };
  test::TempDir dir("salto-panels");
  int run = 0;
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    const std::string id = std::to_string(run++);
    const auto input = dir.Path() / ("taps" + id + ".input");
    std::ofstream(input) << "salto-input 1\nframe-step 0.0166666675\n" << path.taps << "end 20\n";
    const auto png = dir.Path() / ("panels" + id + ".png");
    std::string output;
    const int status = test::RunCommand(
        "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 540x960x24\" " SALTO_BINARY
        " --scene examples/panels.json --assets " SALTO_SOURCE_DIR "/assets --frames 20 --data-dir " +
            (dir.Path() / "data").string() + " --replay " + input.string() + " --screenshot " + png.string(),
        dir.Path() / ("out" + id + ".txt"), output);
    ASSERT_EQ(status, 0) << output;
    Result<Image> read = ReadPng(png);
    ASSERT_TRUE(read) << read.GetError().ToString() << "\n" << output;
    const Color corner = read.Value().At(20, 20);
    EXPECT_NEAR(corner.r, path.background.r, 0.02f);
    EXPECT_NEAR(corner.g, path.background.g, 0.02f);
    EXPECT_NEAR(corner.b, path.background.b, 0.02f);
    // The footer's Home button is drawn above whatever panel is on screen.
    const Color home = read.Value().At(145, 960 - kHome);
    EXPECT_LT(home.r, 0.35f) << "the dark Home button";
  }
}

}  // namespace
}  // namespace salto
