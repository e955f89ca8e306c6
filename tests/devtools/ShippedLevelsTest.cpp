// The developer tools in the shipped levels: every level carries the debug overlay and
// the level timer with its shortcuts in debug builds and leaves them out of release
// builds; in a debug build the timer answers the level's start, win, loss and restart.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devtools/TimerLevelDebug.h"
#include "engine/core/Application.h"
#include "engine/io/FileSceneSource.h"
#include "game/level/GameEvents.h"
#include "registration/Registration.h"
#include "tests/support/game/GameFixture.h"

namespace salto::devtools {
namespace {

using game::GameEvents;

constexpr bool kDebug = Application::IsDebugBuild();

class ShippedLevelsTest : public test::GameFixture {
 protected:
  ShippedLevelsTest() {
    registration::RegisterAllComponents();
    Result<std::unique_ptr<FileSceneSource>> opened = FileSceneSource::Open(Application::AssetsFolder() / "build.json");
    if (opened) build = std::move(opened).Value();
    if (build) GetEngine().SetSceneSource(build.get());
  }
  ~ShippedLevelsTest() override { GetEngine().SetSceneSource(nullptr); }

  std::unique_ptr<FileSceneSource> build;
};

TEST_F(ShippedLevelsTest, EveryLevelCarriesTheOverlayAndTheTimerInDebugBuildsOnly) {
  ASSERT_NE(build, nullptr);
  ASSERT_GT(build->SceneCount(), 1);
  for (int index = 1; index < build->SceneCount(); ++index) {
    const std::string& path = build->Paths()[static_cast<std::size_t>(index)];
    SCOPED_TRACE(path);
    ASSERT_NE(LoadScene(ReadAsset(path)), nullptr);
    StepFrames(1);
    const SceneObject* overlay = Find("/DebugOverlay");
    const SceneObject* timerLabel = Find("/LevelDebugTools/TimerLabel");
    const SceneObject* shortcuts = Find("/LevelDebugTools/Shortcuts");
    if constexpr (kDebug) {
      ASSERT_NE(overlay, nullptr);
      ASSERT_NE(timerLabel, nullptr);
      ASSERT_NE(shortcuts, nullptr);
      EXPECT_TRUE(overlay->ActiveInHierarchy());
      EXPECT_TRUE(timerLabel->ActiveInHierarchy());
      EXPECT_TRUE(shortcuts->ActiveInHierarchy());
    } else {
      EXPECT_EQ(overlay, nullptr);
      EXPECT_EQ(Find("/LevelDebugTools"), nullptr);
    }
  }
}

TEST_F(ShippedLevelsTest, TheTimerOfALevelAnswersItsStartWinLossAndRestart) {
  if (!kDebug) GTEST_SKIP() << "release builds leave the timer out of the levels";
  ASSERT_NE(LoadScene(ReadAsset("scenes/level1.json")), nullptr);
  StepFrames(1);
  TimerLevelDebug& timer = Get<TimerLevelDebug>("/LevelDebugTools");
  EXPECT_FALSE(timer.IsRunning());
  struct Ending {
    Event<>* event;
    const char* name;
  };
  // The restart comes last: it loads the next level at the end of the frame.
  for (const Ending& end : {Ending{&GameEvents::OnGameWin, "win"}, Ending{&GameEvents::OnGameLose, "loss"},
                            Ending{&GameEvents::OnRestartGame, "restart"}}) {
    SCOPED_TRACE(end.name);
    GetLog().Clear();
    StartGame();
    EXPECT_TRUE(timer.IsRunning());
    RunFor(0.5);
    EXPECT_GE(timer.Elapsed(), 0.5f);
    end.event->Raise();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(GetLog().Contains("Game Timer: Level ")) << "the timer logs its reading when the level ends";
  }
}

}  // namespace
}  // namespace salto::devtools
