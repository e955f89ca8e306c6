// A scene that cannot load (a missing asset of a level) leaves the player a screen that
// works: with a window the game goes back to the last level that loaded; headless, or
// when there is no level to go back to, the run ends as a failure.

#include <gtest/gtest.h>

#include "app/LoadRecovery.h"
#include "engine/core/Application.h"
#include "engine/io/FileSceneSource.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

namespace salto::app {
namespace {

class LoadRecoveryTest : public test::SceneFixture {
 protected:
  LoadRecoveryTest() {
    Application::ClearQuitRequest();
    _assets.Write("scenes/boot.json", R"({"objects": [{"name": "Boot"}]})");
    _assets.Write("scenes/good.json", R"({"objects": [{"name": "Good"}]})");
    _assets.Write("scenes/broken.json", R"({"objects": [{"name": "Broken", "components": [{"NoSuchThing": {}}]}]})");
    Application::SetAssetsFolder(_assets.Path());
    _source = std::make_unique<FileSceneSource>(
        std::vector<std::string>{"scenes/boot.json", "scenes/good.json", "scenes/broken.json"});
    GetEngine().SetSceneSource(_source.get());
  }
  ~LoadRecoveryTest() override {
    GetEngine().SetSceneSource(nullptr);
    Application::ClearQuitRequest();
  }

  test::TempDir _assets{"salto-recovery"};
  std::unique_ptr<FileSceneSource> _source;
};

TEST_F(LoadRecoveryTest, WithAWindowTheGameGoesBackToTheLastLevelThatLoaded) {
  LoadRecovery recovery(GetEngine(), true);
  ASSERT_TRUE(GetEngine().LoadSceneNow(SceneKey::ByIndex(1), LoadMode::Single).Ok());
  GetEngine().LoadSceneAsync(SceneKey::ByIndex(2), LoadMode::Single);
  StepFrames(2);
  EXPECT_NE(Find("/Good"), nullptr) << "back on the level that loaded";
  EXPECT_FALSE(recovery.Failed());
  EXPECT_FALSE(Application::QuitRequested());
  EXPECT_TRUE(GetLog().Contains("scene load failed", LogLevel::Error));
  EXPECT_TRUE(GetLog().Contains("back to the scene at build index 1", LogLevel::Warning));
}

TEST_F(LoadRecoveryTest, EachTimeThePlayerAsksForTheBrokenSceneAgainTheGameGoesBackAgain) {
  // A loss on the level she was sent back to restarts the level the progress is at: the
  // broken one. That is the player asking again, seconds later, not a way back that
  // leads straight to it; the game must not quit on her.
  LoadRecovery recovery(GetEngine(), true);
  ASSERT_TRUE(GetEngine().LoadSceneNow(SceneKey::ByIndex(1), LoadMode::Single).Ok());
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    GetEngine().LoadSceneAsync(SceneKey::ByIndex(2), LoadMode::Single);
    StepFrames(2);
    ASSERT_NE(Find("/Good"), nullptr);
    EXPECT_FALSE(recovery.Failed());
    EXPECT_FALSE(Application::QuitRequested());
    RunFor(LoadRecovery::kStraightBackSeconds + 0.5);
  }
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 3);
}

TEST_F(LoadRecoveryTest, AWayBackThatLeadsStraightToTheBrokenSceneEndsTheRun) {
  // The scene gone back to asks for the broken one by itself, at once: going back again
  // would never end.
  LoadRecovery recovery(GetEngine(), true);
  ASSERT_TRUE(GetEngine().LoadSceneNow(SceneKey::ByIndex(1), LoadMode::Single).Ok());
  GetEngine().LoadSceneAsync(SceneKey::ByIndex(2), LoadMode::Single);
  StepFrames(2);
  ASSERT_FALSE(recovery.Failed());
  GetEngine().LoadSceneAsync(SceneKey::ByIndex(2), LoadMode::Single);
  StepFrames(2);
  EXPECT_TRUE(recovery.Failed());
  EXPECT_TRUE(Application::QuitRequested());
  EXPECT_TRUE(GetLog().Contains("the scene at build index 2 cannot be loaded: the run ends", LogLevel::Error));
}

TEST_F(LoadRecoveryTest, HeadlessOrWithNoLevelToGoBackToTheRunEndsAsAFailure) {
  struct Case {
    const char* name;
    bool goBack;
    int loaded;  // the scene that loaded before the broken one
  };
  for (const Case& c : {Case{"headless", false, 1}, Case{"only the boot scene loaded", true, 0}}) {
    SCOPED_TRACE(c.name);
    Application::ClearQuitRequest();
    LoadRecovery recovery(GetEngine(), c.goBack);
    ASSERT_TRUE(GetEngine().LoadSceneNow(SceneKey::ByIndex(c.loaded), LoadMode::Single).Ok());
    GetEngine().LoadSceneAsync(SceneKey::ByIndex(2), LoadMode::Single);
    StepFrames(2);
    EXPECT_TRUE(recovery.Failed());
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(GetLog().Contains("cannot be loaded: the run ends", LogLevel::Error));
  }
}

}  // namespace
}  // namespace salto::app
