// The level flow: a win advances the stored level counter and opens the win screen, a
// loss opens the lose screen, and a restart loads the level scene the counter picks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/FileSceneSource.h"
#include "engine/scene/SceneObject.h"
#include "game/level/GameEvents.h"
#include "game/level/LevelRegistration.h"
#include "game/level/PanelId.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"
#include "modules/ui/UiModuleRegistration.h"
#include "tests/support/modules/PanelDoubles.h"
#include "tests/support/modules/SavesFixture.h"

namespace salto::game {
namespace {

using modules::saves::Saves;
using modules::ui::UI;

// Writes a small build of scene files into a temporary assets folder and runs the win, lose and
// restart events against it. MakeBuild creates the files and hands the engine a source for them,
// and Enter loads a scene and runs the frame in which its GameEvents subscribes, so events are
// raised after that. Results are read from the stored level counter, the panel navigator, the log
// and the index of the active scene. The boot scene has to be entered first where a test needs the
// navigator.
class GameEventsTest : public test::SavesFixture {
 protected:
  GameEventsTest() {
    RegisterGameLevelComponents();
    modules::ui::RegisterUiModuleComponents();
    test::RegisterPanelDoubles();
    // The events are static and outlive a test, so handlers left by an earlier one would still be
    // called here. The destructor clears them again for the next test.
    GameEvents::ClearAllHandlers();
    Application::SetAssetsFolder(assets.Path());
    AssetCache::Clear();
  }
  ~GameEventsTest() override {
    // The engine holds a plain pointer to the source that this fixture owns, so it is detached
    // before the member is freed.
    GetEngine().SetSceneSource(nullptr);
    GameEvents::ClearAllHandlers();
    AssetCache::Clear();
  }

  /// A build of `count` scenes: the boot scene (index 0) with the panel navigator and the
  /// four game screens, then levels that each hold one GameEvents.
  void MakeBuild(int count, bool levelFlowInBoot = false) {
    // Grows into the quoted, comma-separated paths of build.json. Their order gives the build
    // index, so scene0.json is index 0.
    std::string list;
    for (int i = 0; i < count; ++i) {
      const std::string path = "scenes/scene" + std::to_string(i) + ".json";
      list += (i > 0 ? ", \"" : "\"") + path + "\"";
      if (i == 0) {
        assets.Write(path, std::string(R"({"objects": [{"name": "Canvas", "components": [{"UI": {"_initPanelId": 0,
            "_canvasPanels": ["Start", "GamePlay", "Win", "Lose"]}}], "children": [
          {"name": "Start", "active": false, "components": [{"RecordingPanel": {"_id": 0}}]},
          {"name": "GamePlay", "active": false, "components": [{"RecordingPanel": {"_id": 1}}]},
          {"name": "Win", "active": false, "components": [{"RecordingPanel": {"_id": 2}}]},
          {"name": "Lose", "active": false, "components": [{"RecordingPanel": {"_id": 3}}]}]}
          )") + (levelFlowInBoot ? R"(, {"name": "Flow", "components": [{"GameEvents": {}}]})" : "") + "]}");
      } else {
        // The object's name carries the build index, so that Find can confirm which level was
        // loaded.
        assets.Write(path, R"({"objects": [{"name": "Level)" + std::to_string(i) +
                               R"(", "components": [{"GameEvents": {}}]}]})");
      }
    }
    assets.Write("build.json", R"({"scenes": [)" + list + "]}");
    Result<std::unique_ptr<FileSceneSource>> opened = FileSceneSource::Open(assets.Path() / "build.json");
    // On failure this returns from MakeBuild alone, and the engine is not given a new source.
    ASSERT_TRUE(opened.Ok()) << opened.GetError().ToString();
    source = std::move(opened).Value();
    GetEngine().SetSceneSource(source.get());
  }

  /// Loads a scene of the build between frames and runs its first frame, in which its
  /// GameEvents adds its handlers.
  void Enter(int buildIndex) {
    ASSERT_TRUE(GetEngine().LoadSceneNow(SceneKey::ByIndex(buildIndex), LoadMode::Single).Ok());
    StepFrames(1);
  }
  int LoadedIndex() const {
    Engine& engine = const_cast<GameEventsTest*>(this)->GetEngine();
    // -2 stands for no active scene, so a missing scene cannot pass for an expected build index.
    return engine.ActiveScene() != nullptr ? engine.ActiveScene()->BuildIndex() : -2;
  }

  test::TempDir assets{"salto-level-assets"};
  std::unique_ptr<FileSceneSource> source;
};

TEST_F(GameEventsTest, ARestartLoadsTheLevelTheCounterPicksInACycleThatSkipsTheBootScene) {
  MakeBuild(6);
  Enter(0);
  struct Case {
    std::int32_t counter;
    int buildIndex;
  };
  // Six scenes leave five levels, and the index is counter % 5 + 1: 4 gives 5, 5 wraps to 1, 7
  // gives 3. The largest 32-bit value leaves remainder 2 and gives 3, and adding 1 to that counter
  // before the remainder would overflow.
  const Case cases[] = {{0, 1}, {4, 5}, {5, 1}, {7, 3}, {10, 1}, {2147483647, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    // Starting from level 1 in each case makes the check that the old scene is still active
    // meaningful.
    Enter(1);
    Saves::LevelComplete().SetValue(c.counter);
    GetLog().Clear();
    GameEvents::OnRestartGame.Raise();
    EXPECT_EQ(GetLog().PlainTexts(), std::vector<std::string>{std::to_string(c.buildIndex)});
    EXPECT_EQ(LoadedIndex(), 1);  // the load is applied at the end of the frame
    StepFrames(1);
    EXPECT_EQ(LoadedIndex(), c.buildIndex);
    EXPECT_NE(Find("/Level" + std::to_string(c.buildIndex)), nullptr);
  }
}

TEST_F(GameEventsTest, ARestartWithoutALevelInTheBuildLogsAnErrorAndLoadsNothing) {
  struct Case {
    int scenes;  // 0: no build list at all
  };
  // With 0 the scene comes from a string and no source is set. With 1 the build has just the boot
  // scene, which gets its own GameEvents so that the restart has a handler.
  for (const Case c : {Case{0}, Case{1}}) {
    SCOPED_TRACE(c.scenes);
    if (c.scenes == 0) {
      LoadScene(R"({"objects": [{"name": "Flow", "components": [{"GameEvents": {}}]}]})");
      StepFrames(1);
    } else {
      MakeBuild(c.scenes, /*levelFlowInBoot=*/true);
      Enter(0);
    }
    // Reloading the same scene would keep its build index, so the serial is compared to show that
    // no load took place.
    const std::uint64_t serial = GetEngine().ActiveScene()->Serial();
    GetLog().Clear();
    GameEvents::OnRestartGame.Raise();
    StepFrames(2);
    EXPECT_TRUE(GetLog().Contains("cannot restart the level: the build holds " + std::to_string(c.scenes) + " scene(s)",
                                  LogLevel::Error));
    EXPECT_TRUE(GetLog().PlainTexts().empty());
    EXPECT_EQ(GetEngine().ActiveScene()->Serial(), serial);
    EXPECT_NE(Find("/Flow"), nullptr);
  }
}

TEST_F(GameEventsTest, ARestartDuringTheLoadOfAnEarlierOneIsIgnored) {
  MakeBuild(4);
  Enter(0);
  Enter(1);
  Saves::LevelComplete().SetValue(0);
  GetLog().Clear();
  GameEvents::OnRestartGame.Raise();  // picks 1
  // The counter is changed so that the two restarts differ: ending on level 1 proves that the
  // second one was dropped, not merely repeated.
  Saves::LevelComplete().SetValue(1);
  GameEvents::OnRestartGame.Raise();  // would pick 2, but the first load is still running
  EXPECT_EQ(GetLog().PlainTexts(), std::vector<std::string>{"1"});
  EXPECT_TRUE(GetLog().Contains("restart ignored", LogLevel::Warning));
  StepFrames(1);
  EXPECT_EQ(LoadedIndex(), 1);
  StepFrames(1);  // the new scene's GameEvents starts; restarts work again
  // The counter is still 1, so with three levels this picks 1 % 3 + 1 = 2.
  GameEvents::OnRestartGame.Raise();
  StepFrames(1);
  EXPECT_EQ(LoadedIndex(), 2);
}

TEST_F(GameEventsTest, AReloadedLevelHasExactlyOneHandlerOnEachOfItsEvents) {
  MakeBuild(3);
  Enter(0);
  Enter(1);
  for (int reload = 0; reload < 3; ++reload) {
    SCOPED_TRACE(reload);
    // The counter is 0 throughout, so every restart loads level 1 again.
    GameEvents::OnRestartGame.Raise();
    StepFrames(1);  // the old scene is gone with its handlers
    // Between the two frames the old handlers are gone and the new ones not yet added. A count
    // above 0 would mean that a destroyed component could still be called.
    EXPECT_EQ(GameEvents::OnGameWin.HandlerCount(), 0u);
    StepFrames(1);  // the new GameEvents has started
    auto* events = GetEngine().FindComponent<GameEvents>();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(GameEvents::OnGameWin.HandlerCount(), 1u);
    EXPECT_EQ(GameEvents::OnGameLose.HandlerCount(), 1u);
    EXPECT_EQ(GameEvents::OnRestartGame.HandlerCount(), 1u);
    // GameEvents does not subscribe to the start event, so its count stays at 0.
    EXPECT_EQ(GameEvents::OnGameStart.HandlerCount(), 0u);
  }
  // Destroying the object must release its handlers just as replacing the whole scene does.
  SceneObject::Destroy(Find("/Level1"));
  StepFrames(1);
  EXPECT_FALSE(GameEvents::OnGameWin.HasHandlers());
  EXPECT_FALSE(GameEvents::OnGameLose.HasHandlers());
  EXPECT_FALSE(GameEvents::OnRestartGame.HasHandlers());
}

TEST_F(GameEventsTest, EachWinAddsOneToTheCounterAndOpensTheWinScreen) {
  MakeBuild(3);
  Enter(0);
  Enter(1);
  // The navigator came with the boot scene and has to outlive the Single load of level 1, or a win
  // would have no screen to open.
  ASSERT_TRUE(IsAlive(UI::Instance));
  GameEvents::OnGameWin.Raise();
  EXPECT_EQ(Saves::LevelComplete().Value(), 1);
  EXPECT_EQ(UI::Instance->CurrentPanelId(), static_cast<std::int32_t>(PanelId::WinPanel));
  EXPECT_TRUE(Find("/Canvas/Win")->ActiveSelf());
  GameEvents::OnGameWin.Raise();  // the developer win shortcut after a finish: counted again
  EXPECT_EQ(Saves::LevelComplete().Value(), 2);
  EXPECT_EQ(Store().GetInt("Level"), 2);
  // The win itself has to save the counter; a value merely set in the store would still count as
  // unsaved.
  EXPECT_FALSE(Store().HasUnsavedChanges());
}

TEST_F(GameEventsTest, ALossKeepsTheLevelAndAWinMovesOn) {
  struct Case {
    Event<>* outcome;
    const char* name;
    PanelId screen;
    std::int32_t counter;
    int nextIndex;
  };
  // The build has five levels. A loss keeps counter 2, and 2 % 5 + 1 reloads level 3; a win makes
  // it 3, and 3 % 5 + 1 loads level 4.
  const Case cases[] = {{&GameEvents::OnGameLose, "lose", PanelId::LosePanel, 2, 3},
                        {&GameEvents::OnGameWin, "win", PanelId::WinPanel, 3, 4}};
  MakeBuild(6);
  Enter(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Saves::LevelComplete().SetValue(2);
    Enter(3);  // the level that counter 2 picks
    c.outcome->Raise();
    EXPECT_EQ(UI::Instance->CurrentPanelId(), static_cast<std::int32_t>(c.screen));
    EXPECT_EQ(Saves::LevelComplete().Value(), c.counter);
    GameEvents::OnRestartGame.Raise();
    StepFrames(1);
    EXPECT_EQ(LoadedIndex(), c.nextIndex);
  }
}

TEST_F(GameEventsTest, AWinWithoutAPanelNavigatorIsAProgrammingError) {
  // The boot scene with the canvas is not loaded here, so the win handler runs without a
  // navigator.
  LoadScene(R"({"objects": [{"name": "Flow", "components": [{"GameEvents": {}}]}]})");
  StepFrames(1);
  EXPECT_FALSE(IsAlive(UI::Instance));
  EXPECT_THROW(GameEvents::OnGameWin.Raise(), AssertionFailure);
}

TEST_F(GameEventsTest, RaisingAnEventWithoutHandlersDoesNothing) {
  // No scene is loaded and the constructor has cleared the handlers, so raising must neither log
  // nor touch the counter.
  for (Event<>* event : {&GameEvents::OnGameStart, &GameEvents::OnGameWin, &GameEvents::OnGameLose,
                         &GameEvents::OnRestartGame}) {
    event->Raise();
  }
  EXPECT_EQ(GetLog().Messages().size(), 0u);
  EXPECT_EQ(Saves::LevelComplete().Value(), 0);
}

}  // namespace
}  // namespace salto::game
