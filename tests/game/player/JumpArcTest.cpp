// The jump arc: from the player over the height of a high marker to a destination, flown
// by setting the body's velocity every physics step; and its stand-alone twin on a key.

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/player/Jump.h"
#include "game/player/JumpPhysics.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

/// Her hips (the player's origin) stand 0.9 m above the girl's root.
constexpr float kStartY = 0.9f;

class JumpArcTest : public test::GameFixture {
 protected:
  /// A floating girl (no gravity, nothing to hit) and two markers, one frame per step.
  void Load(Vec3 girl, Vec3 destination, Vec3 high) {
    LevelBuilder level;
    level.Girl(girl, Vec3(0.0f), "", R"("RigidBody": {"useGravity": false})")
        .Add(R"({"name": "Destination", "position": )" + LevelBuilder::Array(destination) + "}")
        .Add(R"({"name": "High", "position": )" + LevelBuilder::Array(high) + "}");
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(kStep);
    StepFrames(1);
  }
  JumpPhysics& Arc() { return *Player().GetSceneObject().GetComponent<JumpPhysics>(); }
  void Launch(float speed, bool xOffset = false) {
    Arc().Jump(speed, &Player().GetTransform(), &Object("/Destination").GetTransform(), &Object("/High").GetTransform(),
               xOffset);
  }
  float Y() { return Player().GetTransform().Position().y; }
};

TEST_F(JumpArcTest, TheWorkedArcPassesItsHeightsAndLogsTheLandingAt0_9OfTheWay) {
  // Speed 10 over 20 m: 0.2 m (a hundredth of the way) per step; start 0.9, destination
  // 2 m lower, high marker 4 m higher.
  Load(Vec3(0.0f), Vec3(0.0f, kStartY - 2.0f, 20.0f), Vec3(0.0f, kStartY + 4.0f, 10.0f));
  Launch(10.0f);
  EXPECT_TRUE(Arc().IsJump());
  EXPECT_NEAR(Arc().L(), 0.9f, 1e-6f);
  EXPECT_FALSE(Player().GetRigidbody()->UseGravity());
  EXPECT_TRUE(Player().GetAnimator()->IsTriggerSet("Jump")) << "she was not yet in the air";

  struct Case {
    int steps;     // after this many steps the body stands at the height of fraction z
    float z;
    float height;  // above the start
    float tolerance;
  };
  // At z = 1 the fraction comes out a hair above 1, so gravity is already back for that
  // step (0.5 · 9.81 · 0.02² ≈ 0.004 m lower).
  const Case cases[] = {
      {1, 0.0f, 0.0f, 1e-3f}, {26, 0.25f, 3.25f, 1e-3f}, {51, 0.5f, 4.0f, 1e-3f}, {101, 1.0f, -2.0f, 5e-3f}};
  int done = 0;
  int landingStep = -1;
  int groundStep = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    while (done < c.steps) {
      StepFrames(1);
      ++done;
      if (landingStep < 0 && CountLog("LandingAnimation") > 0) landingStep = done;
    }
    EXPECT_NEAR(Y() - kStartY, c.height, c.tolerance);
    EXPECT_NEAR(Player().GetTransform().Position().z, 20.0f * c.z + 0.2f, 1e-3f);
  }
  while (done < 110) {
    StepFrames(1);
    ++done;
    if (groundStep < 0 && CountLog("Ground") > 0) groundStep = done;
  }
  // z is measured at the start of a step: 0.9 first lies behind her at step 91 or 92.
  EXPECT_GE(landingStep, 91);
  EXPECT_LE(landingStep, 92);
  EXPECT_GE(groundStep, 102);
  EXPECT_LE(groundStep, 103);
  EXPECT_EQ(CountLog("LandingAnimation"), 1);
  EXPECT_EQ(CountLog("Ground"), 1);
  EXPECT_FALSE(Arc().IsJump());
  EXPECT_TRUE(Player().GetRigidbody()->UseGravity());
}

TEST_F(JumpArcTest, AnArcShorterThanItsLandingTimeLogsTheLandingOnItsFirstStepsWithTheStrictTest) {
  struct Case {
    float distance;
    int stepOfLog;  // speed 10 × 0.2 s = 2 m: l = 1 − 2 / distance
  };
  const Case cases[] = {{1.0f, 1}, {2.0f, 2}};  // l = −1; l = 0, which the first step (z = 0) does not pass
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Load(Vec3(0.0f), Vec3(0.0f, kStartY, c.distance), Vec3(0.0f, kStartY + 1.0f, c.distance / 2.0f));
    GetLog().Clear();
    Launch(10.0f);
    EXPECT_LE(Arc().L(), 0.0f);
    for (int step = 1; step <= 3; ++step) {
      StepFrames(1);
      EXPECT_EQ(CountLog("LandingAnimation"), step >= c.stepOfLog ? 1 : 0) << "after step " << step;
    }
  }
}

TEST_F(JumpArcTest, ABodyBelowTheArcGetsTheWholeHeightBackInOneStep) {
  Load(Vec3(0.0f), Vec3(0.0f, kStartY, 20.0f), Vec3(0.0f, kStartY + 4.0f, 10.0f));
  Launch(10.0f);
  StepFrames(20);
  Transform& t = Player().GetTransform();
  t.SetPosition(t.Position() - Vec3(0.0f, 1.5f, 0.0f));
  const float z = (t.Position().z - Arc().StartPos().z) / 20.0f;
  StepFrames(1);
  EXPECT_NEAR(Y(), Arc().TargetY(z), 1e-3f);
  EXPECT_GT(Player().GetRigidbody()->Velocity().y, 1.5f / kStep) << "no clamp on the vertical speed";
}

TEST_F(JumpArcTest, DeactivatingInFlightKeepsTheLastVelocityAndGivesGravityBackWithoutAGroundLine) {
  Load(Vec3(0.0f), Vec3(0.0f, kStartY, 20.0f), Vec3(0.0f, kStartY + 4.0f, 10.0f));
  Launch(10.0f);
  StepFrames(30);
  const Vec3 velocity = Player().GetRigidbody()->Velocity();
  Arc().Deactivate();
  EXPECT_FALSE(Arc().IsJump());
  EXPECT_TRUE(Player().GetRigidbody()->UseGravity());
  EXPECT_TRUE(test::VecNear(Player().GetRigidbody()->Velocity(), velocity, 0.0f));
  StepFrames(1);
  EXPECT_NEAR(Player().GetRigidbody()->Velocity().y, velocity.y - 9.81f * kStep, 1e-3f) << "gravity acts again";
  StepFrames(150);
  EXPECT_EQ(CountLog("Ground"), 0);
}

TEST_F(JumpArcTest, WithTheXOffsetTheDestinationMovesToHerXAndTheArcRunsStraightDownTheTrack) {
  Load(Vec3(1.5f, 0.0f, 0.0f), Vec3(0.0f, kStartY, 12.0f), Vec3(-2.0f, kStartY + 3.0f, 6.0f));
  Launch(8.0f, true);
  EXPECT_TRUE(test::VecNear(Object("/Destination").GetTransform().Position(), Vec3(1.5f, kStartY, 12.0f), 0.0f));
  EXPECT_NEAR(Arc().Ds(), 12.0f, 1e-5f);
  for (int i = 0; i < 40; ++i) {
    StepFrames(1);
    EXPECT_NEAR(Player().GetTransform().Position().x, 1.5f, 1e-5f);
    EXPECT_EQ(Player().GetRigidbody()->Velocity().x, 0.0f);
  }
  EXPECT_NEAR(Y() - kStartY, 3.0f, 0.05f) << "halfway she is at the high marker's height above her start";

  // Without the offset the arc heads for the marker where it is.
  Load(Vec3(1.5f, 0.0f, 0.0f), Vec3(0.0f, kStartY, 12.0f), Vec3(-2.0f, kStartY + 3.0f, 6.0f));
  Launch(8.0f, false);
  EXPECT_EQ(Object("/Destination").GetTransform().Position().x, 0.0f);
  EXPECT_LT(Player().GetRigidbody()->Velocity().x + Arc().DirXZ().x, 0.0f);
}

TEST_F(JumpArcTest, AnArcThatCannotBeFlownIsLoggedWithTheMarkerAndNotStarted) {
  struct Case {
    const char* name;
    Vec3 destination;
    float speed;
  };
  const Case cases[] = {{"straight above", {0, 5, 0}, 10.0f}, {"no speed", {0, kStartY, 10}, 0.0f},
                        {"backwards speed", {0, kStartY, 10}, -3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(Vec3(0.0f), c.destination, Vec3(0.0f, 4.0f, 5.0f));
    GetLog().Clear();
    Launch(c.speed);
    EXPECT_FALSE(Arc().IsJump());
    EXPECT_TRUE(GetLog().Contains("/Destination", LogLevel::Error));
    StepFrames(5);
    EXPECT_TRUE(test::VecNear(Player().GetRigidbody()->Velocity(), Vec3(0.0f), 0.0f));
  }
}

TEST_F(JumpArcTest, TheStandAloneJumpFliesItsBodyWhileAIsHeldAndLogsFromItsLastFraction) {
  LevelBuilder level(LevelBuilder::Parts{false, false, false, false, false});
  level.Add(R"({"name": "Box", "position": [3, 7, 3], "components": [
                  {"RigidBody": {}}, {"BoxCollider": {"size": [0.5, 0.5, 0.5]}},
                  {"Jump": {"_rb": ".", "source": "/Source", "destination": "/Destination", "high": "/High",
                            "speed": 10, "jumpSecondPartTime": 0.2}}]})")
      .Add(R"({"name": "Source", "position": [0, 1, 0]})")
      .Add(R"({"name": "Destination", "position": [0, -1, 20]})")
      .Add(R"({"name": "High", "position": [0, 5, 10]})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(kStep);
  StepFrames(1);
  auto& jump = Get<Jump>("/Box");
  auto& body = Get<RigidBody>("/Box");

  Pointer().SetKey(Key::A, true);
  StepFrames(1);  // the press: placed at the start, gravity off, and the first held step
  EXPECT_FALSE(body.UseGravity());
  EXPECT_NEAR(jump.L(), 0.9f, 1e-6f);
  StepFrames(50);
  EXPECT_NEAR(body.Position().y, 1.0f + 4.0f, 1e-3f) << "at half the way, the high marker's height";
  EXPECT_NEAR(body.Position().z, 10.2f, 1e-3f);

  // Released: no more steering, and without new fractions no landing lines either.
  Pointer().SetKey(Key::A, false);
  StepFrames(1);
  const Vec3 velocity = body.Velocity();
  StepFrames(60);
  EXPECT_TRUE(test::VecNear(body.Velocity(), velocity, 1e-4f)) << "gravity stays off until the landing";
  EXPECT_EQ(CountLog("LandingAnimation"), 0);
  EXPECT_EQ(CountLog("Ground"), 0);

  // A new press starts over from the source.
  Pointer().SetKey(Key::A, true);
  StepFrames(1);
  EXPECT_NEAR(body.Position().z, 0.2f, 1e-3f);
  StepFrames(110);
  EXPECT_EQ(CountLog("LandingAnimation"), 1);
  EXPECT_EQ(CountLog("Ground"), 1);
  EXPECT_TRUE(body.UseGravity());
}

}  // namespace
}  // namespace salto::game
