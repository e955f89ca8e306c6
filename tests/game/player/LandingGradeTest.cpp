// Landing grades: an arrival from a flight at a ramp, a bar or a finish zone within 20
// degrees of upright and facing ahead is perfect; the gameplay screen pops "Perfect!" and
// the win card shows the level's count.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/screens/ScreenRegistration.h"
#include "game/track/JumpObstacle.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

class LandingGradeTest : public test::GameFixture {
 protected:
  LandingGradeTest() { RegisterScreenComponents(); }
  /// She runs (kinematic, not spinning) into a first ramp and is in the air from it.
  void LaunchFromTheFirstRamp(LevelBuilder& level) {
    level.Floor(-5, 80).KinematicGirl().Ramp("First", {0, 0, 4});
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    Settings().SetDefaultSpeedRotate(0.0f);
    Settings().SetSpeedRotate(0.0f);
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Jump; }, 3.0));
    StepFrames(2);
  }
  /// Puts her, turned to `pitch` degrees (positive: nose down) and `yaw`, at `hips`.
  void ArriveAt(Vec3 hips, float pitch, float yaw = 0.0f) {
    Player().GetTransform().SetRotation(math::Euler(pitch, yaw, 0.0f));
    Player().GetTransform().SetPosition(hips);
    StepFrames(2);
  }
};

TEST_F(LandingGradeTest, AnArrivalFromAFlightWithin20DegreesOfUprightFacingAheadIsPerfect) {
  struct Case {
    const char* name;
    float pitch;
    float yaw;
    int perfect;
  };
  const Case cases[] = {
      {"upright", 0.0f, 0.0f, 1},          {"19 degrees nose down", 19.0f, 0.0f, 1},
      {"19 degrees nose up", -19.0f, 0.0f, 1}, {"21 degrees nose down", 21.0f, 0.0f, 0},
      {"40 degrees nose up", -40.0f, 0.0f, 0}, {"upright facing back", 0.0f, 180.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Ramp("Second", {0, 0, 30}, R"({"JumpObstacle": {"_deltaAngle": false}})");
    LaunchFromTheFirstRamp(level);
    EXPECT_EQ(Player().PerfectLandings(), 0) << "the first ramp, met from the run, is no landing";
    ArriveAt(Vec3(0.0f, 1.5f, 30.4f), c.pitch, c.yaw);
    ASSERT_EQ(Player().GetState(), StatePlayer::Jump) << "launched again by the second ramp";
    EXPECT_EQ(Player().GetJumpObstacle(), &Get<JumpObstacle>("/Second"));
    EXPECT_EQ(Player().PerfectLandings(), c.perfect);
  }
}

TEST_F(LandingGradeTest, AGoodBarGripAndAFinishCountAndTheScreensShowIt) {
  LevelBuilder level;
  level.Bar("Bar", {0, 0.9f, 30}).FinishLine("Finish", {0, 0, 60})
      .Add(R"({"name": "Hud", "components": [{"Canvas": {}}], "children": [
        {"name": "Popup", "components": [{"RectTransform": {}}, {"CanvasGroup": {}}, {"PerfectLandingPopup": {"_group": "."}}]},
        {"name": "Count", "active": false, "components": [{"RectTransform": {}}, {"Text": {}},
          {"PerfectLandingCount": {"_text": "."}}]}]})");
  LaunchFromTheFirstRamp(level);
  const auto popup = [&] { return Get<ui::CanvasGroup>("/Hud/Popup").Alpha(); };
  EXPECT_EQ(popup(), 0.0f) << "hidden until a perfect landing";

  ArriveAt(Vec3(0.0f, 0.9f, 29.6f), 10.0f);
  ASSERT_EQ(Player().GetState(), StatePlayer::RotateHorizontal);
  EXPECT_EQ(Player().PerfectLandings(), 1);
  EXPECT_GT(popup(), 0.95f) << "shown, one frame into its fade";
  RunFor(1.0);
  EXPECT_EQ(popup(), 0.0f) << "faded out";

  // Off the bar (by hand: kinematic, she goes where she is put) onto the line, upright.
  Player().GetTransform().SetRotation(math::Euler(-90.0f, 0.0f, 0.0f));
  Pointer().Tap();
  StepFrames(1);
  ASSERT_EQ(Player().GetState(), StatePlayer::Jump);
  ArriveAt(Vec3(0.0f, 0.9f, 60.5f), 5.0f);
  ASSERT_EQ(Player().GetState(), StatePlayer::Win);
  EXPECT_EQ(Player().PerfectLandings(), 2);
  EXPECT_GT(popup(), 0.95f) << "shown, one frame into its fade";

  Object("/Hud/Count").SetActive(true);
  EXPECT_EQ(Get<ui::Text>("/Hud/Count").GetText(), "PERFECT LANDINGS: 2");
}

}  // namespace
}  // namespace salto::game
