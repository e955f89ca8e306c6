// The level's game manager: the game start, the camera presets and the colour fade.

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Time.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Loads built levels and checks the manager's start of the game, its camera presets and its fade
// routine. The manager publishes itself when the scene is created, but subscribes to the start
// event in its first frame, so tests step one frame before they rely on it. Presets are called
// directly and read back from the follow camera, while the fade is started as a routine and
// advanced frame by frame. The last tests cover absent references and duplicate components in one
// level.
class GameManagerTest : public test::GameFixture {
 protected:
  GameManager& Manager() { return Get<GameManager>("/Level"); }
  FollowCamera& Rig() { return Get<FollowCamera>("/MainCamera"); }
};

TEST_F(GameManagerTest, BeforeItsFirstFrameItWaitsForTheStartAndTheStartSetsTheClocksAndOpensTheGameplayScreen) {
  LevelBuilder level;
  level.Floor(-5, 20).Girl();
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  EXPECT_EQ(GameManager::Instance.Get(), &Manager());  // published on creation, before any frame
  // Set to something other than 60 so that the next check proves the manager wrote the rate
  // itself.
  Time::SetTargetFrameRate(30);
  StepFrames(1);
  EXPECT_EQ(Time::TargetFrameRate(), 60);
  EXPECT_FALSE(Manager().IsGameStart());
  EXPECT_EQ(GameEvents::OnGameStart.HandlerCount(), 1u);

  // Both clocks are moved off the expected values, so that the start has to restore them.
  Time::SetTimeScale(0.25f);
  Time::SetFixedDeltaTime(0.05f);
  StartGame();
  EXPECT_TRUE(Manager().IsGameStart());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(Time::FixedDeltaTime(), 0.02f);
  ASSERT_TRUE(IsAlive(modules::ui::UI::Instance));
  EXPECT_EQ(modules::ui::UI::Instance->CurrentPanelId(), 1);

  // The flag never returns to false in this scene.
  StepFrames(30);
  EXPECT_TRUE(Manager().IsGameStart());
}

TEST_F(GameManagerTest, WhenTheSceneGoesTheManagerLeavesTheStartEventAndTheInstanceStillPointsAtIt) {
  LevelBuilder level;
  level.Floor(-5, 20).Girl();
  Scene* scene = LoadScene(level.Json());
  ASSERT_NE(scene, nullptr);
  StepFrames(1);
  // Read while the manager exists; after the unload there is no component left to ask for its id.
  const ObjectId manager = Manager().Id();
  EXPECT_EQ(GameEvents::OnGameStart.HandlerCount(), 1u);
  GetEngine().UnloadSceneNow(scene);
  EXPECT_EQ(GameEvents::OnGameStart.HandlerCount(), 0u);
  // The static instance is not reset on unload. It still names the old manager, so code that uses
  // it has to test IsAlive first.
  EXPECT_EQ(GameManager::Instance.Id(), manager);
  EXPECT_FALSE(IsAlive(GameManager::Instance));
  GameEvents::OnGameStart.Raise();  // nothing left to call
}

TEST_F(GameManagerTest, EachPresetWritesOnlyItsOwnCameraSettings) {
  LevelBuilder level;
  level.Floor(-5, 20).Girl();
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);

  struct Case {
    const char* name;
    void (GameManager::*preset)();
    Vec3 damping;
    float deadWidth, deadHeight, softWidth, softHeight, lookAheadTime, lookAheadSmoothing;
  };
  // It equals none of the values that the presets write, so an unwanted write to a setting cannot
  // go unnoticed.
  const float kept = 0.33f;  // what the preset must leave alone
  const Case cases[] = {
      {"stop", &GameManager::OnStopCamera, Vec3(9.0f), kept, kept, kept, kept, kept, kept},
      {"pipe", &GameManager::OnPipeCamera, Vec3(kept), 0.7f, 0.7f, 0.7f, 0.7f, 0.0f, 0.0f},
      {"default", &GameManager::OnDefaultCamera, Vec3(kept), 1.0f, 1.0f, 1.0f, 1.0f, 0.2f, 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FollowCamera& rig = Rig();
    rig.Body().damping = Vec3(kept);
    rig.Body().followOffset = Vec3(1.0f, 2.0f, 3.0f);
    rig.Aim() = FollowAim{};
    rig.Aim().deadZoneWidth = rig.Aim().deadZoneHeight = rig.Aim().softZoneWidth = rig.Aim().softZoneHeight = kept;
    rig.Aim().lookAheadTime = rig.Aim().lookAheadSmoothing = kept;
    // Neither this nor the follow offset belongs to a preset, so both are expected back unchanged
    // in all three cases.
    rig.Aim().screenY = 0.25f;
    rig.Noise().amplitudeGain = 0.0f;
    (Manager().*c.preset)();
    EXPECT_TRUE(test::VecNear(rig.Body().damping, c.damping, 0.0f));
    EXPECT_EQ(rig.Aim().deadZoneWidth, c.deadWidth);
    EXPECT_EQ(rig.Aim().deadZoneHeight, c.deadHeight);
    EXPECT_EQ(rig.Aim().softZoneWidth, c.softWidth);
    EXPECT_EQ(rig.Aim().softZoneHeight, c.softHeight);
    EXPECT_EQ(rig.Aim().lookAheadTime, c.lookAheadTime);
    EXPECT_EQ(rig.Aim().lookAheadSmoothing, c.lookAheadSmoothing);
    EXPECT_TRUE(test::VecNear(rig.Body().followOffset, Vec3(1.0f, 2.0f, 3.0f), 0.0f));
    EXPECT_EQ(rig.Aim().screenY, 0.25f);
    StepFrames(10);  // let a stop's delayed action run before the next case
  }
}

TEST_F(GameManagerTest, TheStopPresetFollowsClosely0_05sLaterAndTwoStopsBothRunTheirDelayedAction) {
  LevelBuilder level;
  level.Floor(-5, 20).Girl();
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(0.025f);  // 0.05 s is exactly two frames
  StepFrames(1);

  // With frames of 0.025 s, this stop's action is due at 0.05 s and that of the stop one frame
  // later at 0.075 s. They fall in separate frames, which lets the test see them one by one.
  Manager().OnStopCamera();
  StepFrames(1);
  EXPECT_TRUE(test::VecNear(Rig().Body().damping, Vec3(9.0f), 0.0f)) << "0.025 s later";
  Manager().OnStopCamera();  // the second stop, 0.025 s after the first
  StepFrames(1);
  // The second stop had just written 9 again, yet the first action still runs on time: a new stop
  // neither cancels nor postpones the earlier one.
  EXPECT_TRUE(test::VecNear(Rig().Body().damping, Vec3(1.0f, 3.0f, 1.0f), 0.0f)) << "the first stop's action ran";
  Rig().Body().damping = Vec3(5.0f);  // shows whether the second action still runs
  StepFrames(1);
  EXPECT_TRUE(test::VecNear(Rig().Body().damping, Vec3(1.0f, 3.0f, 1.0f), 0.0f)) << "the second stop's action ran";
}

TEST_F(GameManagerTest, TheFadeRisesToTheEndColourAndEndsExactlyAtTheStartColourWhateverTheFrameTimes) {
  struct Case {
    const char* name;
    std::vector<float> steps;  // frame steps, repeated
  };
  const Case cases[] = {
      {"60 fps", {1.0f / 60.0f}},
      {"30 fps", {1.0f / 30.0f}},
      {"0.1 s", {0.1f}},
      {"0.3 s", {0.3f}},
      {"one frame longer than a half", {0.33f}},
      {"uneven", {0.013f, 0.05f, 0.0071f, 0.11f, 0.02f}},
  };
  const Color start{1.0f, 1.0f, 1.0f, 0.0f};
  const Color end{1.0f, 1.0f, 1.0f, 0.1f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The level is loaded anew for each case, so no fade state or image colour carries over.
    LevelBuilder level;
    level.Floor(-5, 20).Girl();
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    StepFrames(1);
    ui::Image* image = Manager().FadeImage();
    ASSERT_NE(image, nullptr);
    // Unlike both fade colours, so finding the start colour right after StartRoutine shows that
    // the routine's first pass ran inside that call, before a frame was stepped.
    image->SetColor(Color{0.2f, 0.4f, 0.6f, 0.8f});

    const RoutineHandle fade = Manager().StartRoutine(Manager().DoColor(start, end));
    EXPECT_EQ(image->GetColor(), start) << "the first pass (t = 0) leaves the start colour";
    float peak = 0.0f;
    int frames = 0;
    // The limit turns a fade that never ends into a failed check below instead of a test that
    // hangs.
    while (fade.IsRunning() && frames < 1000) {
      // The steps repeat in a cycle: with the five uneven ones, frame 5 uses 0.013 again.
      SetFrameStep(c.steps[static_cast<std::size_t>(frames) % c.steps.size()]);
      StepFrames(1);
      ++frames;
      peak = std::max(peak, image->GetColor().a);
      EXPECT_LE(image->GetColor().a, end.a);
    }
    EXPECT_FALSE(fade.IsRunning());
    EXPECT_EQ(image->GetColor(), start);
    // Long frames can step over the turning point, so the fade has to set the end colour itself
    // there. Interpolating by time alone would peak somewhere below 0.1.
    EXPECT_EQ(peak, end.a) << "the turn takes the end colour exactly";
  }
}

TEST_F(GameManagerTest, ThePresetsAndTheFadeWithoutTheirReferencesLogAnErrorAndDoNothing) {
  LevelBuilder::Parts parts;
  // Without camera and canvas in the level, the manager has no follow camera and no fade image to
  // work on.
  parts.camera = false;
  parts.canvas = false;
  parts.winEffects = false;
  LevelBuilder level(parts);
  level.Floor(-5, 20).Girl();
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  GetLog().Clear();
  Manager().OnStopCamera();
  Manager().OnPipeCamera();
  Manager().OnDefaultCamera();
  const RoutineHandle fade = Manager().StartRoutine(Manager().DoColor(Color::White(), Color::Black()));
  // The routine gives up in its first pass, so it has already ended when StartRoutine returns.
  EXPECT_FALSE(fade.IsRunning());
  // One error for each of the three presets and one for the fade.
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 4);
  EXPECT_TRUE(GetLog().Contains("OnStopCamera needs _followCamera", LogLevel::Error));
  EXPECT_TRUE(GetLog().Contains("DoColor needs _fadeImage", LogLevel::Error));
}

TEST_F(GameManagerTest, ASecondManagerFlowOrPlayerIsReportedAndLeftOutSoOneWinCountsOnce) {
  LevelBuilder level;
  level.Floor(-5, 20).Girl();
  // One object carries both a second manager and a second level flow; the second player comes with
  // the prefab below.
  level.Add(R"({"name": "Spare", "components": [{"GameManager": {}}, {"GameEvents": {}}]})");
  level.Prefab("prefabs/tests/girl.json", "Girl2", Vec3(4.0f, 0.0f, 0.0f));
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  // Checked before a frame runs, because the instance is claimed on creation and the spare must
  // not replace it even for a moment.
  EXPECT_EQ(GameManager::Instance.Get(), &Manager()) << "the first manager stays the level's";
  StepFrames(1);
  for (const char* line : {"GameManager on /Spare: the level already has one, on /Level; this one is left out",
                           "GameEvents on /Spare: the level already has one, on /Level; this one is left out",
                           "PlayerHandler (the player) on /Girl2/Player: the level already has one, on /Girl/Player"}) {
    EXPECT_TRUE(GetLog().Contains(line, LogLevel::Error)) << line;
  }
  // Left out means disabled: the duplicates stay in the scene as objects but take no part in the
  // level.
  EXPECT_FALSE(Get<GameManager>("/Spare").IsEnabled());
  EXPECT_FALSE(Get<GameEvents>("/Spare").IsEnabled());
  EXPECT_FALSE(Player("/Girl2/Player").IsEnabled());
  EXPECT_TRUE(Player().IsEnabled());

  const std::int32_t before = modules::saves::Saves::LevelComplete().Value();
  // If the spare flow had subscribed as well, this one win would raise the stored counter by 2 and
  // skip a level.
  GameEvents::OnGameWin.Raise();
  EXPECT_EQ(modules::saves::Saves::LevelComplete().Value(), before + 1);
}

}  // namespace
}  // namespace salto::game
