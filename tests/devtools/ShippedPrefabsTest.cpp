// The debug overlay, the level tools and the developer screen as the content engineer
// drops them into scenes: they load, work together, and show only in debug builds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devtools/PanelWidget.h"
#include "devtools/TimerLevelDebug.h"
#include "engine/console/Console.h"
#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/Prefab.h"
#include "engine/ui/Toggle.h"
#include "game/level/GameEvents.h"
#include "modules/saves/Saves.h"
#include "tests/devtools/DevtoolsFixture.h"

namespace salto::devtools {
namespace {

using game::GameEvents;

// The tests branch on this with a plain if, so the code for both kinds of build has to compile in
// either one.
constexpr bool kDebug = Application::IsDebugBuild();

class ShippedPrefabsTest : public test::DevtoolsFixture {
 protected:
  /// A level scene with the given prefabs of assets/prefabs/devtools at its roots.
  void LoadWith(const std::vector<std::string>& prefabs) {
    std::string roots;
    // The separator is added only once roots holds something, so two names give two prefab objects
    // with one comma between them, and an empty list gives an empty scene.
    for (const std::string& p : prefabs) roots += (roots.empty() ? "" : ", ") + (R"({"prefab": "prefabs/devtools/)" + p + R"(.json"})");
    LoadScene(R"({"objects": [)" + roots + "]}");
    // The tools do their start-up work, such as subscribing to the game events, in their first
    // frame. An event raised before it would be missed.
    StepFrames(1);
  }
  // Takes inactive parents into account. The object has to exist, so a release build is expected
  // to keep the object and switch it off.
  bool Active(std::string_view path) { return Object(path).ActiveInHierarchy(); }
};

TEST_F(ShippedPrefabsTest, EveryPrefabOfTheToolsBuildsWithoutError) {
  LoadScene(R"({"objects": [{"name": "Level"}]})");
  int prefabs = 0;
  // Every entry of the folder is loaded as a prefab, so a new prefab is covered without touching
  // the test, and the folder must hold nothing else. The iteration order is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(Application::AssetsFolder() / "prefabs/devtools")) {
    const std::string path = "prefabs/devtools/" + entry.path().filename().string();
    SCOPED_TRACE(path);
    Result<std::shared_ptr<Prefab>> prefab = AssetCache::Load<Prefab>(path);
    // Value is used on the next line, so a failed load has to end the test here.
    ASSERT_TRUE(prefab.Ok()) << prefab.GetError().ToString();
    EXPECT_NE(prefab.Value()->Instantiate(nullptr), nullptr);
    ++prefabs;
  }
  // A lower bound keeps the loop from passing on an almost empty folder and still allows more
  // prefabs.
  EXPECT_GE(prefabs, 4);
  StepFrames(2);
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 0);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 0);
}

TEST_F(ShippedPrefabsTest, TheOverlayShowsRateMemoryAndLogCountsAndOpensTheConsoleOnATap) {
  LoadWith({"debug_overlay"});
  EXPECT_EQ(Active("/DebugOverlay"), kDebug);
  if (!kDebug) return;  // release builds stop here: the overlay is switched off

  StepFrames(4);
  EXPECT_EQ(TextOf("/DebugOverlay/Panel/Fps"), "FPS: 60");
  // The amount varies from run to run, so only the unit after the closing colour tag is checked.
  EXPECT_NE(TextOf("/DebugOverlay/Panel/Memory").find("</color>MB"), std::string::npos);
  LogWarning("a warning");
  LogError("an error");
  LogError("another error");
  // One warning against two errors, so swapped counters would show.
  EXPECT_EQ(TextOf("/DebugOverlay/Panel/Log/Warnings"), "1");
  EXPECT_EQ(TextOf("/DebugOverlay/Panel/Log/Errors"), "2");

  // The panel sits at its default place near the top-left corner, and a tap opens the console.
  const ui::Rect rect = ScreenRectOf("/DebugOverlay/Panel");
  // On the 540 × 960 screen this means x below 135 and y above 720, with y growing upwards.
  EXPECT_LT(rect.Center().x, 540.0f / 4.0f);
  EXPECT_GT(rect.Center().y, 960.0f * 3.0f / 4.0f);
  Tap("/DebugOverlay/Panel");
  EXPECT_TRUE(console::Console::IsOpen());
  EXPECT_EQ(console::Console::CurrentTab(), console::kGameEventsTab);

  // A drag moves it and remembers the place for the next level.
  console::Console::Close();
  Drag(CenterOf("/DebugOverlay/Panel"), {300.0f, 300.0f}, 5);
  // This can only tell something because the console opened by the tap was closed before the drag.
  EXPECT_FALSE(console::Console::IsOpen());
  EXPECT_TRUE(Store().HasKey(PanelWidget::kPositionXKey));
  LoadWith({"debug_overlay"});
  // The drag started at the panel's centre, so the centre of the reloaded panel lies on the
  // release point.
  EXPECT_NEAR(CenterOf("/DebugOverlay/Panel").x, 300.0f, 1e-3f);
  EXPECT_NEAR(CenterOf("/DebugOverlay/Panel").y, 300.0f, 1e-3f);
}

TEST_F(ShippedPrefabsTest, TheLevelToolsTimeTheLevelAndTheirButtonsRestartAndWin) {
  LoadWith({"level_tools"});
  EXPECT_EQ(Active("/LevelDebugTools/TimerLabel"), kDebug);
  EXPECT_EQ(Active("/LevelDebugTools/Shortcuts"), kDebug);

  std::vector<std::string> raised;
  GameEvents::OnGameWin.Subscribe([&raised] { raised.push_back("win"); });
  GameEvents::OnRestartGame.Subscribe([&raised] { raised.push_back("restart"); });
  // Four completed levels make the current one number 5, which the logged line below shows.
  modules::saves::Saves::LevelComplete().SetValue(4);
  GameEvents::OnGameStart.Raise();
  SetFrameStep(0.25f);
  // 9 × 0.25 s = 2.25 s. The label cuts the hundredths off instead of rounding, hence 0:02:2.
  StepFrames(9);
  EXPECT_EQ(TextOf("/LevelDebugTools/TimerLabel"), "0:02:2");
  EXPECT_FLOAT_EQ(Get<TimerLevelDebug>("/LevelDebugTools").Elapsed(), 2.25f) << "it counts in every build";
  // The shortcut buttons are inactive in a release build, so the win is raised directly.
  if (!kDebug) {
    GameEvents::OnGameWin.Raise();
    EXPECT_TRUE(GetLog().PlainTexts().empty()) << "release builds log nothing";
    return;
  }

  // The list comparison below is exact, so earlier messages have to go first.
  GetLog().Clear();
  Tap("/LevelDebugTools/Shortcuts/Win");
  EXPECT_EQ(raised, std::vector<std::string>{"win"});
  EXPECT_EQ(GetLog().PlainTexts(), std::vector<std::string>{"Game Timer: Level 5 0:02:2"});
  Tap("/LevelDebugTools/Shortcuts/Restart");
  EXPECT_EQ(raised, (std::vector<std::string>{"win", "restart"}));
}

TEST_F(ShippedPrefabsTest, TheDeveloperScreenSwitchesTheOverlayVariants) {
  LoadWith({"debug_overlay", "developer_screen"});
  EXPECT_EQ(Active("/DeveloperScreen"), kDebug);
  if (!kDebug) return;

  const std::string card = "/DeveloperScreen/Card/";
  EXPECT_EQ(TextOf(card + "Version"), "Build:\n" + Application::Version());
  EXPECT_NE(TextOf(card + "Purchases").find("USE_INAPPS"), std::string::npos);
  EXPECT_FALSE(Object(card + "DebugPanel/Button").ActiveSelf());
  // The overlay in the scene switched its toggle on at start.
  EXPECT_TRUE(Get<ui::Toggle>(card + "Widgets/BaseToggle").IsOn());
  // The scene holds no overlay of this variant, so the start-up selection left its toggle off.
  EXPECT_FALSE(Get<ui::Toggle>(card + "Widgets/FpsToggle").IsOn());

  Tap(card + "Widgets/FpsToggle");
  EXPECT_NE(Find("/DebugOverlayFps"), nullptr);
  StepFrames(5);
  EXPECT_EQ(TextOf("/DebugOverlayFps/Panel/Fps"), "FPS: 60");
  Tap(card + "Widgets/BaseToggle");
  // A destroyed object stays until the end of the frame, so Find is asked only after a step.
  StepFrames(1);
  EXPECT_EQ(Find("/DebugOverlay"), nullptr) << "switching the toggle off removes the overlay";
  Tap(card + "Widgets/BaseToggle");
  EXPECT_NE(Find("/DebugOverlay"), nullptr) << "and on again brings a fresh copy";

  // The memory button frees the cache; the crash button is left alone here.
  GetLog().Clear();
  Tap(card + "CleanMemory");
  StepFrames(1);
  EXPECT_TRUE(GetLog().Contains("CleanMemory:", LogLevel::Log));
}

}  // namespace
}  // namespace salto::devtools
