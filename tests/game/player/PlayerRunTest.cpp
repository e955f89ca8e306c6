// The player's set-up, the state dispatch, the forward run and the air spin.

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "game/player/JumpPhysics.h"
#include "game/track/JumpObstacle.h"
#include "tests/support/Approx.h"
#include "tests/support/game/Facing.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/StateRecorder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Drives the player through small built levels and reads her state, position and rotation between
// frames. Each case loads its own scene, steps one frame so the set-up has run, and then starts
// the game. The tests that count steps first set the frame step to kStep, so that a number of
// frames is also a number of physics steps.
class PlayerRunTest : public test::GameFixture {
 protected:
  /// Degrees the body turns over the next `steps` physics steps (one step per frame).
  float SpinOver(int steps) {
    // The angle has no sign and cannot tell a turn past 180 degrees from a shorter one, so callers
    // keep the span short and check the direction separately.
    const Quat before = Player().GetTransform().Rotation();
    StepFrames(steps);
    return math::Angle(before, Player().GetTransform().Rotation());
  }
};

TEST_F(PlayerRunTest, TheSetUpAddsTheJumpArcAndRestsInIdleWithTheDefaultSpin) {
  LevelBuilder level;
  level.Floor(-5, 20).Girl();
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  PlayerHandler& player = Player();
  EXPECT_EQ(player.GetState(), StatePlayer::Idle);
  auto* jump = player.GetSceneObject().GetComponent<JumpPhysics>();
  ASSERT_NE(jump, nullptr);
  // The arc is found as a component and also handed out as the jump behaviour; both must be the
  // same object, or launches would go to another arc than the one checked here.
  EXPECT_EQ(static_cast<IJumpBehavior*>(jump), player.GetJumpBehavior());
  EXPECT_EQ(jump->Speed(), Settings().ForceUp());
  EXPECT_FALSE(jump->IsJump());
  EXPECT_EQ(player.CurrentSpeedRotate(), 20.0f);
  EXPECT_EQ(player.DefaultSpeedRotate(), 20.0f);
  ASSERT_EQ(player.MuscleBodies().size(), 3u);
  // Checking the middle entry pins the order of the bodies as well as their number.
  EXPECT_EQ(player.MuscleBodies()[1].Get(), Object("/Girl/Ragdoll/Chest").GetComponent<RigidBody>());
  EXPECT_EQ(player.GetAnimator(), Object("/Girl/Player/Body").GetComponent<Animator>());
  EXPECT_EQ(player.GetRigidbody(), Object("/Girl/Player").GetComponent<RigidBody>());
}

TEST_F(PlayerRunTest, SheIdlesUntilTheStartThenRunsAlongTheTrackAtTheRunSpeedWhicheverWaySheFaces) {
  struct Case {
    const char* name;
    Vec3 euler;
  };
  const Case cases[] = {{"ahead", {0, 0, 0}}, {"sideways", {0, 90, 0}}, {"back", {0, 180, 0}}, {"nose up", {-60, 30, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    // A kinematic girl is not moved by gravity or contacts, so x and y can be compared exactly
    // below.
    level.Floor(-5, 40).KinematicGirl(Vec3(0.0f), c.euler);
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(kStep);
    StepFrames(1);
    const Vec3 start = Player().GetTransform().Position();
    const Quat facing = Player().GetTransform().Rotation();
    StepFrames(50);
    EXPECT_EQ(Player().GetState(), StatePlayer::Idle);
    EXPECT_TRUE(test::VecNear(Player().GetTransform().Position(), start, 0.0f)) << "not moved before the start";

    StartGame();
    StepFrames(1);  // she sees the flag in this frame; the run starts with the next step
    EXPECT_EQ(Player().GetState(), StatePlayer::Run);
    // The animator may already have used up the trigger in this frame, so the state it leads to
    // counts as well.
    EXPECT_TRUE(Player().GetAnimator()->IsTriggerSet("Walk") || Player().GetAnimator()->CurrentStateName() == "run");
    // Measured from after the start frame, so that all 50 steps are running steps: 50 × 0.02 s = 1
    // s, which at 5 units a second gives the 5 expected along z.
    const Vec3 runFrom = Player().GetTransform().Position();
    StepFrames(50);  // 50 steps of 0.02 s
    const Vec3 now = Player().GetTransform().Position();
    EXPECT_NEAR(now.z - runFrom.z, 5.0f, 1e-4f);
    EXPECT_EQ(now.x, runFrom.x);
    EXPECT_EQ(now.y, runFrom.y);
    EXPECT_TRUE(test::QuatNear(Player().GetTransform().Rotation(), facing, 0.0f)) << "the run does not turn her";
    EXPECT_EQ(Player().GetAnimator()->CurrentStateName(), "run");
  }
}

TEST_F(PlayerRunTest, InTheAirSheSpinsAboutHerOwnXAxisAtTenTimesTheSpinFactor) {
  struct Case {
    const char* name;
    float degreesPerSecond;
  };
  // Launched from the run; launched from the run and holding; let go of a bar; left a slide.
  const Case cases[] = {{"from a ramp", 200.0f}, {"holding", 450.0f}, {"from a bar", -62.5f}, {"after a slide", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as a string, because == on two const char pointers compares addresses and not text.
    const std::string name = c.name;
    LevelBuilder level;
    level.Floor(-5, 80);
    if (name == "from a bar") {
      level.Girl().Bar("Bar", {0, 0.9f, 2.5f}, R"({"Destination": {"position": [0, 0, 40]}, "High": {"position": [0, 8, 20]}})");
    } else if (name == "after a slide") {
      level.Girl().Slide("Slide", {0, 0, 2},
                         R"({"SlideObstacle": {"_speedSlide": 30, "_speedSlideDown": 0}, "Chute": {"active": false},
                             "End": {"position": [0, 0.9, 9]}})");
    } else {
      // The far destination and the high marker keep her in the air for the held and measured
      // frames that follow.
      level.Girl().Ramp("Ramp", {0, 0, 2}, R"({"Destination": {"position": [0, 0.9, 40]}, "High": {"position": [0, 9, 20]}})");
    }
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(kStep);
    StepFrames(1);
    StartGame();
    if (name == "from a bar") {
      ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::RotateHorizontal; }, 3.0));
      // Lets go only while her nose points up: with no sideways part, z below 0.8 means more than
      // about 37 degrees above the track, and y above 0.3 ends the window at about 162 degrees.
      ASSERT_TRUE(RunUntilFor([&] {
        const Vec3 f = Player().GetTransform().Forward();
        return f.y > 0.3f && f.z < 0.8f;
      }, 3.0));
      Pointer().Tap();
      StepFrames(1);
      ASSERT_EQ(Player().GetState(), StatePlayer::Jump);
      EXPECT_EQ(Player().CurrentSpeedRotate(), -6.25f);
    } else if (name == "after a slide") {
      ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Slide; }, 3.0));
      ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Jump; }, 5.0));
      EXPECT_EQ(Player().CurrentSpeedRotate(), 0.0f);
      EXPECT_EQ(Player().DefaultSpeedRotate(), 20.0f) << "the resting factor comes back";
    } else {
      ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Jump; }, 3.0));
      if (name == "holding") {
        Pointer().Press();
        // Eleven held frames of 0.02 s equal 13.2 frames at 60 Hz, so about 25 / 6^13.2 of the gap
        // from 20 to 45 is left, far below the tolerance.
        StepFrames(12);  // the press, then held frames close 5/6 of the gap per 60 Hz frame
        EXPECT_NEAR(Player().CurrentSpeedRotate(), 45.0f, 1e-4f);
      }
    }
    // Ten steps last 0.2 s, so the four cases turn 40, 90, 12.5 and 0 degrees, all well under 180.
    // The sign is dropped here because SpinOver cannot see it.
    EXPECT_NEAR(SpinOver(10), std::abs(c.degreesPerSecond) * 10 * kStep, 0.01f);
    // Without a spin the cross product holds at most rounding noise, so its sign would mean
    // nothing.
    if (c.degreesPerSecond != 0.0f) {
      // The sign: a positive factor tips the nose down (a forward flip).
      const Vec3 before = Player().GetTransform().Forward();
      StepFrames(1);
      const Vec3 after = Player().GetTransform().Forward();
      // With forward going from (0, 0, 1) to (0, -s, c), the cross product has x = s, so along her
      // right axis a nose-down turn is positive.
      const float pitchDown = glm::dot(glm::cross(before, after), Player().GetTransform().Right());
      EXPECT_EQ(pitchDown > 0.0f, c.degreesPerSecond > 0.0f);
    }
    // Ends the hold of the holding case and gives it a frame to arrive before the next scene is
    // loaded.
    Pointer().Release();
    StepFrames(1);
  }
}

// Each state is reached by playing into it from the run, so the test also covers that the run
// stops on the change. If it went on, 20 steps would carry her 2 units along z, and the resting
// spin would turn her 80 degrees.
TEST_F(PlayerRunTest, WhileWinningDeadOrSlidingTheStepNeitherRunsNorSpinsHer) {
  struct Case {
    const char* name;
    StatePlayer state;
  };
  const Case cases[] = {{"win", StatePlayer::Win}, {"dead", StatePlayer::Dead}, {"slide", StatePlayer::Slide}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 40);
    if (c.state == StatePlayer::Win) {
      level.KinematicGirl().FinishLine("Finish", {0, 0, 2}, R"({"End": {"position": [0, 0.9, 30]}})");
    } else if (c.state == StatePlayer::Dead) {
      // A bad grip on a bar: dead without any push.
      level.KinematicGirl(Vec3(0.0f), Vec3(-60.0f, 0.0f, 0.0f)).Bar("Bar", {0, 0.9f, 2.5f});
    } else {
      // The low slide speed keeps her in the Slide state for all 20 steps; the spin test uses 30
      // because there she has to leave the slide.
      level.KinematicGirl().Slide("Slide", {0, 0, 2},
                                  R"({"SlideObstacle": {"_speedSlide": 0.1, "_speedSlideDown": 0}, "Chute": {"active": false}})");
    }
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(kStep);
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == c.state; }, 3.0));
    const Vec3 where = Player().GetTransform().Position();
    const Quat facing = Player().GetTransform().Rotation();
    StepFrames(20);  // 0.4 s: before the finish line's walk begins
    EXPECT_EQ(Player().GetState(), c.state);
    EXPECT_EQ(Player().GetTransform().Position().z, where.z);
    if (c.state != StatePlayer::Slide) {  // on a slide her input turns her toward lying flat
      EXPECT_TRUE(test::QuatNear(Player().GetTransform().Rotation(), facing, 0.0f));
    }
  }
}

}  // namespace
}  // namespace salto::game
