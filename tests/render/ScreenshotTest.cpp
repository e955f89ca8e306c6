// The salto binary drawing a known scene under a virtual display (Xvfb with Mesa's
// software OpenGL): the PNG has the window's size, the sky, the lit track and three
// unlit boxes where the camera puts them, and an unlit mid grey comes out as mid grey
// (the pipeline is sRGB-correct). Skipped, with a message, without xvfb-run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/math/Math.h"
#include "engine/render/Image.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace salto {
namespace {

using test::HaveXvfb;
using test::RunCommand;

/// Runs the binary with the driver's and the session bus library's allocations that live
/// until exit left out of the leak report (they are not ours).
const std::string kNoDriverLeaks = "ASAN_OPTIONS=detect_leaks=0 ";
std::string Salto() { return kNoDriverLeaks + SALTO_BINARY; }

void WriteKnownScene(const test::TempDir& assets) {
  assets.Write("build.json", R"({"scenes": ["scenes/shot.json"]})");
  assets.Write("meshes/box.json", R"({"shape": "box", "size": [1.6, 1.6, 1.6]})");
  assets.Write("meshes/track.json", R"({"shape": "plane", "size": [8, 60]})");
  assets.Write("materials/red.json", R"({"color": "#FF0000", "unlit": true})");
  assets.Write("materials/blue.json", R"({"color": "#0000FF", "unlit": true})");
  assets.Write("materials/grey.json", R"({"color": "#808080", "unlit": true})");
  assets.Write("materials/track.json", R"({"color": "#F0E8F8"})");
  assets.Write("scenes/shot.json", R"({"objects": [
    {"name": "Env", "components": [{"Environment": {"fog": false}}]},
    {"name": "Sun", "rotation": [50, -30, 0], "components": [{"Light": {}}]},
    {"name": "Track", "position": [0, -1, 20], "components": [{"MeshFilter": {"_mesh": "meshes/track.json"}}, {"MeshRenderer": {"_material": "materials/track.json"}}]},
    {"name": "Red", "position": [-1.5, 1, 0], "components": [{"MeshFilter": {"_mesh": "meshes/box.json"}}, {"MeshRenderer": {"_material": "materials/red.json"}}]},
    {"name": "Blue", "position": [1.5, 1, 0], "components": [{"MeshFilter": {"_mesh": "meshes/box.json"}}, {"MeshRenderer": {"_material": "materials/blue.json"}}]},
    {"name": "Grey", "position": [0, 3, 0], "components": [{"MeshFilter": {"_mesh": "meshes/box.json"}}, {"MeshRenderer": {"_material": "materials/grey.json"}}]},
    {"name": "Cam", "position": [0, 1, -10], "components": [{"Camera": {"_fieldOfView": 60}}]}
  ]})");
}

/// Pixels in the square of half size `r` around (x, y) (from the top-left) that pass.
template <typename Test>
int Count(const Image& image, int x, int y, int r, Test test) {
  int n = 0;
  for (int py = y - r; py <= y + r; ++py) {
    for (int px = x - r; px <= x + r; ++px) n += test(image.At(px, py)) ? 1 : 0;
  }
  return n;
}

TEST(ScreenshotTest, TheBinaryDrawsAKnownSceneUnderAVirtualDisplay) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: the screenshot test needs a virtual display";
  test::TempDir dir("salto-shot");
  WriteKnownScene(dir);
  const auto png = dir.Path() / "shot.png";
  std::string output;
  const int status = RunCommand(kNoDriverLeaks + "xvfb-run -a -s \"-screen 0 540x960x24\" " + SALTO_BINARY +
                                    " --assets " + dir.Path().string() + " --data-dir " +
                                    (dir.Path() / "data").string() + " --frames 3 --screenshot " + png.string(),
                                dir.Path() / "out.txt", output);
  ASSERT_EQ(status, 0) << output;
  Result<Image> read = ReadPng(png);
  ASSERT_TRUE(read) << read.GetError().ToString() << "\n" << output;
  const Image& image = read.Value();
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  // Where the camera puts the boxes: 10 m away, 60° tall view, 540×960 screen.
  const float halfHeight = 10.0f * std::tan(30.0f * math::kDegToRad);
  const float halfWidth = halfHeight * 540.0f / 960.0f;
  auto px = [&](float x) { return static_cast<int>(270.0f + 270.0f * x / halfWidth); };
  auto py = [&](float y) { return static_cast<int>(480.0f - 480.0f * (y - 1.0f) / halfHeight); };
  const int r = 12;
  const int area = (2 * r + 1) * (2 * r + 1);
  EXPECT_EQ(Count(image, px(-1.5f), py(1), r, [](Color c) { return c.r > 0.95f && c.g < 0.05f && c.b < 0.05f; }), area)
      << "red box on the left";
  EXPECT_EQ(Count(image, px(1.5f), py(1), r, [](Color c) { return c.b > 0.95f && c.r < 0.05f && c.g < 0.05f; }), area)
      << "blue box on the right";
  const Color grey = image.At(px(0), py(3));
  EXPECT_NEAR(grey.r * 255.0f, 128.0f, 3.0f) << "an unlit #808080 must come out as #808080";
  EXPECT_NEAR(grey.g * 255.0f, 128.0f, 3.0f);

  // The top of the picture is sky: blue above the horizon, lighter than the boxes.
  EXPECT_EQ(Count(image, 270, 40, 30, [](Color c) { return c.b > c.r && c.b > 0.6f; }), 61 * 61) << "sky at the top";
  // The bottom is the lit track, bright and not sky-blue.
  EXPECT_EQ(
      Count(image, 270, 930, 20, [](Color c) { return c.r > 0.6f && c.g > 0.55f && c.b > 0.6f && c.b - c.r < 0.15f; }),
      41 * 41)
      << "lit track at the bottom";

  // Not a flat picture: many colours (gradient sky, shading, anti-aliased edges).
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
  }
  EXPECT_GT(colours.size(), 200u);
}

TEST(ScreenshotTest, ADemoSceneRunsHeadlessAndAScreenshotNeedsADisplay) {
  test::TempDir dir("salto-headless");
  std::string output;
  const std::string common = " --data-dir " + (dir.Path() / "data").string() + " --assets " SALTO_SOURCE_DIR "/assets";
  // Every asset the demo scene names loads, and it runs without a GPU.
  EXPECT_EQ(RunCommand(Salto() + " --headless --frames 30 --scene " SALTO_SOURCE_DIR "/assets/scenes/render_demo.json" +
                           common,
                       dir.Path() / "a.txt", output),
            0)
      << output;
  EXPECT_NE(output.find("ran 30 frames"), std::string::npos) << output;

  EXPECT_EQ(RunCommand(Salto() + " --headless --frames 1 --screenshot " + (dir.Path() / "x.png").string() + common,
                       dir.Path() / "b.txt", output),
            2);
  EXPECT_NE(output.find("--screenshot"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x.png"));
}

TEST(ScreenshotTest, AScreenshotToAFullDiskIsAnErrorNeverAWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Image image;
  image.width = 4;
  image.height = 4;
  image.pixels.assign(4 * 4 * 4, 200);
  const Status written = WritePng("/dev/full", image);
  ASSERT_FALSE(written.Ok()) << "a write to a full disk must fail";
  EXPECT_NE(written.GetError().ToString().find("/dev/full: the PNG file cannot be written"), std::string::npos)
      << written.GetError().ToString();

  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: the binary's side needs a virtual display";
  test::TempDir dir("salto-shot-full");
  WriteKnownScene(dir);
  std::string output;
  const int status = RunCommand(kNoDriverLeaks + "xvfb-run -a -s \"-screen 0 540x960x24\" " + SALTO_BINARY +
                                    " --assets " + dir.Path().string() + " --data-dir " +
                                    (dir.Path() / "data").string() + " --frames 2 --screenshot /dev/full",
                                dir.Path() / "out.txt", output);
  // xvfb-run may put its own status over the game's (a temporary folder it could not clean).
  EXPECT_NE(status, 0) << output;
  EXPECT_EQ(output.find("wrote /dev/full"), std::string::npos) << output;
  EXPECT_NE(output.find("no screenshot was written to /dev/full"), std::string::npos) << output;
}

}  // namespace
}  // namespace salto
