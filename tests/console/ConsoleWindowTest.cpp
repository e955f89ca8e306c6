// The console's window drawn for real: this test program runs itself under a virtual
// display (Xvfb, Mesa's software OpenGL), where a child run opens a window with a
// canvas and the console open on tab 7 and writes a screenshot; the parent then finds
// the console's window over the top of the picture and the canvas below it. Skipped,
// with a message, without xvfb-run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/console/Console.h"
#include "engine/console/DebugOptions.h"
#include "engine/console/GameEventJournal.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiRegistration.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace salto::console {
namespace {

using test::HaveXvfb;
using test::RunCommand;

constexpr const char* kShotVariable = "SALTO_CONSOLE_SHOT";

// The child: only runs when the parent asks for it.
TEST(ConsoleWindowChild, DrawsTheConsoleIntoAScreenshot) {
  const char* shot = std::getenv(kShotVariable);
  if (shot == nullptr) GTEST_SKIP() << "runs only as the child of ConsoleWindowTest";
  test::TempDir data("salto-console-data");
  Application::SetDataFolder(data.Path());
  Result<std::unique_ptr<Window>> window = Window::Create(WindowSettings{});
  ASSERT_TRUE(window) << window.GetError().ToString();
  Result<std::unique_ptr<GraphicsDevice>> device = window.Value()->CreateDevice();
  ASSERT_TRUE(device) << device.GetError().ToString();
  {
    Engine engine;
    engine.AddSubsystem<Input>().SetSource(&window.Value()->Input());
    RenderSystem& renderer = engine.AddSubsystem<RenderSystem>(std::move(device.Value()));
    ui::RegisterUiComponents();
    // A green strip over the bottom fifth of the screen, below the console's window.
    Result<Scene*> scene = LoadSceneFromText(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
      {"name": "Strip", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [1, 0.2], "_sizeDelta": [0, 0]}},
        {"Image": {"_color": "#00FF00"}}]}]}]})",
                                             "console", LoadMode::Single);
    ASSERT_TRUE(scene) << scene.GetError().ToString();
    Console::Install(engine);
    float scale = 1.0f;
    DebugOptions::AddFloat("Gameplay", "SclaeTorus", 0, 100, 0.1f, [&] { return scale; }, [&](float v) { scale = v; });
    DebugOptions::AddButton("Gameplay", "ShowReview", [] {});
    PreferenceStore::Default().SetInt("LevelComplete", 3);
    LogWarning("a warning for the log tab");
    GameEventJournal::Record("OnGameStart");
    auto frame = [&](bool screenshot) {
      window.Value()->PollEvents();
      Screen::SetSize(window.Value()->Width(), window.Value()->Height());
      renderer.SetDrawableSize(window.Value()->DrawableWidth(), window.Value()->DrawableHeight());
      if (screenshot) renderer.RequestScreenshot(shot);
      engine.RunFrame(1.0f / 60.0f);
      window.Value()->Present();
    };
    // Every tab is drawn for a few frames; the picture shows tab 7 (or the tab that
    // SALTO_CONSOLE_SHOT_TAB names, to look at another by hand).
    for (int tab = 0; tab < kTabCount; ++tab) {
      Console::Open(tab);
      for (int i = 0; i < 3; ++i) frame(false);
      EXPECT_EQ(Console::CurrentTab(), tab);
    }
    const char* shotTab = std::getenv("SALTO_CONSOLE_SHOT_TAB");
    Console::Open(shotTab != nullptr ? std::atoi(shotTab) : kGameEventsTab);
    frame(false);
    frame(true);
    DebugOptions::Clear();
    EXPECT_TRUE(renderer.ScreenshotTaken());
    EXPECT_TRUE(renderer.ScreenshotStatus().Ok());
    EXPECT_EQ(Console::CurrentTab(), kGameEventsTab) << "the window showed the tab asked for";
    EXPECT_EQ(Console::PendingTab(), -1);
    EXPECT_EQ(renderer.OverlayNames(), (std::vector<std::string>{"ui", "console"}));
  }
  PreferenceStore::ResetDefault();
  Console::Reset();
}

TEST(ConsoleWindowTest, TheConsoleWindowIsDrawnOverTheCanvas) {
  if (!Console::kAvailable) GTEST_SKIP() << "release builds have no console";
  if (std::getenv(kShotVariable) != nullptr) GTEST_SKIP() << "the child run";
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: the console window test needs a virtual display";
  test::TempDir dir("salto-console-shot");
  const auto png = dir.Path() / "console.png";
  const auto out = dir.Path() / "out.txt";
  // The path of this program, read now: the child is this same program.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string run = std::string("ASAN_OPTIONS=detect_leaks=0 ") + kShotVariable + "=" + png.string() +
                          " xvfb-run -a -s \"-screen 0 540x960x24\" " + self.string() +
                          " --gtest_filter=ConsoleWindowChild.* >" + out.string() + " 2>&1";
  const int status = std::system(run.c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_EQ(WEXITSTATUS(status), 0) << text.str();
  ASSERT_NE(text.str().find("[  PASSED  ] 1 test"), std::string::npos) << text.str();
  Result<Image> read = ReadPng(png);
  ASSERT_TRUE(read) << read.GetError().ToString();
  const Image& image = read.Value();
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  // The console's window covers the top 60 %: its title bar (the GUI's dark blue when
  // focused, or its dark grey) across the top rows, its dark background below, and the
  // light text of its tabs and journal.
  int titleBar = 0, darkBackground = 0, lightText = 0;
  for (int y = 0; y < 576; ++y) {
    for (int x = 0; x < 540; ++x) {
      const Color c = image.At(x, y);
      if (y < 18 && c.b > c.r + 0.1f && c.b < 0.6f) ++titleBar;
      if (y > 100 && c.r < 0.12f && c.g < 0.12f && c.b < 0.15f) ++darkBackground;
      if (c.r > 0.75f && c.g > 0.75f && c.b > 0.75f) ++lightText;
    }
  }
  EXPECT_GT(titleBar, 540 * 10) << "the title bar";
  EXPECT_GT(darkBackground, 540 * 300) << "the window's background";
  EXPECT_GT(lightText, 200) << "text in the window";
  // Below the window, the canvas's green strip.
  int green = 0;
  for (int y = 780; y < 960; ++y) {
    for (int x = 0; x < 540; ++x) {
      const Color c = image.At(x, y);
      green += (c.g > 0.95f && c.r < 0.05f && c.b < 0.05f) ? 1 : 0;
    }
  }
  EXPECT_EQ(green, 540 * 180) << "the canvas below the console";
}

}  // namespace
}  // namespace salto::console
