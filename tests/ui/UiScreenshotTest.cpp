// The salto binary drawing a small canvas under a virtual display (Xvfb, Mesa's
// software OpenGL): images where their rectangles put them, a rounded corner left
// open, a half-filled bar, a half-transparent group and a button with a caption.
// Skipped, with a message, without xvfb-run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/render/Image.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace salto {
namespace {

using test::HaveXvfb;
using test::RunCommand;

#ifdef SALTO_BINARY
/// Pixels of the rectangle (x0, y0)–(x1, y1), in window pixels from the bottom-left
/// (as the canvas places things), that pass `test`.
template <typename Test>
int Count(const Image& image, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += test(image.At(x, image.height - 1 - y)) ? 1 : 0;
  }
  return n;
}

bool Red(Color c) { return c.r > 0.95f && c.g < 0.05f && c.b < 0.05f; }
bool Blue(Color c) { return c.b > 0.95f && c.r < 0.05f && c.g < 0.05f; }
bool Green(Color c) { return c.g > 0.95f && c.r < 0.05f && c.b < 0.05f; }
bool Black(Color c) { return c.r < 0.02f && c.g < 0.02f && c.b < 0.02f; }
bool Yellow(Color c) { return c.r > 0.95f && c.g > 0.8f && c.b < 0.05f; }

TEST(UiScreenshotTest, TheBinaryDrawsASmallCanvasOverTheScene) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: the screenshot test needs a virtual display";
  test::TempDir dir("salto-ui-shot");
  dir.Write("build.json", R"({"scenes": ["scenes/ui.json"]})");
  // 540 × 960 window, 1080 × 1920 canvas units: one unit is half a pixel.
  dir.Write("scenes/ui.json", R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "Red", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [0, 0], "_pivot": [0, 0],
      "_anchoredPosition": [40, 40], "_sizeDelta": [400, 400]}}, {"Image": {"_color": "#FF0000"}}]},
    {"name": "Card", "components": [{"RectTransform": {"_anchorMin": [1, 1], "_anchorMax": [1, 1], "_pivot": [1, 1],
      "_anchoredPosition": [-40, -40], "_sizeDelta": [400, 300]}}, {"Image": {"_color": "#0000FF", "_cornerRadius": 80}}]},
    {"name": "Bar", "components": [{"RectTransform": {"_sizeDelta": [800, 100]}},
      {"Image": {"_color": "#00FF00", "_fillMethod": "Horizontal", "_fillAmount": 0.5}}]},
    {"name": "Faded", "components": [{"RectTransform": {"_anchoredPosition": [0, 400], "_sizeDelta": [400, 200]}},
      {"CanvasGroup": {"_alpha": 0.5}}], "children": [
      {"name": "White", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
        {"Image": {"_color": "#FFFFFF"}}]}]},
    {"name": "Play", "components": [{"RectTransform": {"_anchorMin": [0.5, 0], "_anchorMax": [0.5, 0], "_pivot": [0.5, 0],
      "_anchoredPosition": [200, 80], "_sizeDelta": [400, 160]}}, {"Image": {"_color": "#FFD700", "_cornerRadius": 30}},
      {"Button": {}}], "children": [
      {"name": "Caption", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
        {"Text": {"_text": "PLAY", "_color": "#000000", "_fontSize": 110, "_alignment": "MiddleCenter"}}]}]}]}]})");
  const auto png = dir.Path() / "ui.png";
  std::string output;
  const int status = RunCommand("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 540x960x24\" " SALTO_BINARY " --assets " +
                                    dir.Path().string() + " --data-dir " + (dir.Path() / "data").string() +
                                    " --frames 3 --screenshot " + png.string(),
                                dir.Path() / "out.txt", output);
  ASSERT_EQ(status, 0) << output;
  Result<Image> read = ReadPng(png);
  ASSERT_TRUE(read) << read.GetError().ToString() << "\n" << output;
  const Image& image = read.Value();
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  // Red: (20, 20)–(220, 220); everything inside red, a strip just outside it not.
  EXPECT_EQ(Count(image, 24, 24, 216, 216, Red), 192 * 192);
  EXPECT_EQ(Count(image, 224, 24, 240, 216, Red), 0);
  // Blue card: (320, 790)–(520, 940) with 40-pixel rounded corners.
  EXPECT_EQ(Count(image, 364, 800, 476, 930, Blue), 112 * 130) << "the card's middle";
  EXPECT_EQ(Count(image, 510, 930, 520, 940, Blue), 0) << "its top-right corner is cut round";
  EXPECT_EQ(Count(image, 510, 930, 520, 940, Black), 100);
  EXPECT_EQ(Count(image, 510, 850, 520, 880, Blue), 300) << "the straight part of its right edge is full";
  // The bar (70, 455)–(470, 505) is filled over its left half only.
  EXPECT_EQ(Count(image, 74, 460, 266, 500, Green), 192 * 40);
  EXPECT_EQ(Count(image, 274, 460, 466, 500, Green), 0);
  EXPECT_EQ(Count(image, 274, 460, 466, 500, Black), 192 * 40);
  // The faded white (170, 630)–(370, 730) shows as mid grey over black.
  const Color grey = image.At(270, 959 - 680);
  EXPECT_NEAR(grey.r * 255.0f, 128.0f, 4.0f);
  EXPECT_NEAR(grey.g * 255.0f, 128.0f, 4.0f);
  // The button (270, 40)–(470, 120): yellow with a dark caption in its middle.
  const int yellow = Count(image, 280, 45, 460, 115, Yellow);
  const int dark = Count(image, 300, 50, 440, 110, [](Color c) { return c.r < 0.3f && c.g < 0.3f; });
  EXPECT_GT(yellow, 180 * 70 / 2) << "mostly yellow";
  EXPECT_GT(dark, 300) << "the caption's letters";
  EXPECT_EQ(Count(image, 276, 60, 286, 100, [](Color c) { return c.r < 0.3f; }), 0) << "no letters at the button's left end";
}
#else
TEST(UiScreenshotTest, TheBinaryDrawsASmallCanvasOverTheScene) { GTEST_SKIP() << "the salto binary is not part of this build"; }
#endif

}  // namespace
}  // namespace salto
