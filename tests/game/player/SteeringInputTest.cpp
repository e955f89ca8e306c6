// Steering input by state: the tuck and spin in the air, the pose on slides and in pipes,
// and letting go of a bar, whose posture decides between a launch and a fall.

#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Time.h"
#include "game/player/JumpPhysics.h"
#include "game/track/HorizontalBarObstacle.h"
#include "game/track/JumpObstacle.h"
#include "game/track/MoveAlongPath.h"
#include "tests/support/Approx.h"
#include "tests/support/game/Facing.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;
using test::TurnAxis;

class SteeringInputTest : public test::GameFixture {
 protected:
  /// She runs into a bar at hip height and grips it (her forward axis is level).
  void GripABar(float frameStep, bool kinematic = false) {
    LevelBuilder level;
    level.Floor(-5, 60);
    if (kinematic) {
      level.KinematicGirl();
    } else {
      level.Girl();
    }
    level.Bar("Bar", {0, 0.9f, 2.5f}, R"({"Destination": {"position": [0, 0, 40]}, "High": {"position": [0, 8, 20]}})");
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(frameStep);
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::RotateHorizontal; }, 3.0));
  }
  CapsuleCollider& Capsule() { return Get<CapsuleCollider>(test::kPlayerPath); }
  ActiveRagdoll& Rig() { return Get<ActiveRagdoll>("/Girl/Ragdoll"); }
  bool Bool(const char* name) { return Player().GetAnimator()->GetBool(name); }
};

TEST_F(SteeringInputTest, HoldingInTheAirTucksHerAndBlendsTheSpinUpByFiveSixthsOfTheGapPer60HzFrame) {
  struct Case {
    const char* name;
    float frameStep;
    float afterFirstHeldFrame;  // 20 + (45 − 20) × (1 − (1/6)^(step × 60))
  };
  const Case cases[] = {{"60 fps", 1.0f / 60.0f, 20.0f + 25.0f * (5.0f / 6.0f)},
                        {"50 fps", 0.02f, 20.0f + 25.0f * (1.0f - std::pow(1.0f / 6.0f, 1.2f))},
                        {"30 fps", 1.0f / 30.0f, 20.0f + 25.0f * (35.0f / 36.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchIntoALongFlight(c.frameStep);
    Pointer().Press();
    StepFrames(1);
    EXPECT_EQ(Player().CurrentSpeedRotate(), 20.0f) << "the press frame sets the resting factor";
    EXPECT_FALSE(Bool("IsSalt"));
    StepFrames(1);
    EXPECT_NEAR(Player().CurrentSpeedRotate(), c.afterFirstHeldFrame, 1e-4f);
    EXPECT_TRUE(Bool("IsSalt"));
    EXPECT_EQ(Capsule().Height(), 1.15f);
    EXPECT_EQ(Capsule().Radius(), 0.61f);
    StepFrames(5);
    EXPECT_NEAR(Player().CurrentSpeedRotate(), 45.0f, 1e-3f);

    Rig().SetMappingWeight(0.5f);
    Pointer().Release();
    StepFrames(1);
    EXPECT_EQ(Capsule().Height(), 3.2f);
    EXPECT_EQ(Capsule().Radius(), 0.25f);
    EXPECT_EQ(Player().CurrentSpeedRotate(), 20.0f);
    EXPECT_FALSE(Bool("IsSalt"));
    EXPECT_EQ(Rig().MappingWeight(), 1.0f);

    // Without pointer activity the tuck pose is switched off every frame.
    Player().GetAnimator()->SetBool("IsSalt", true);
    StepFrames(1);
    EXPECT_FALSE(Bool("IsSalt"));
  }
}

TEST_F(SteeringInputTest, TheTuckWaitsUntilTheHoldIsLongerThanTheTapDelayAndAShortHoldStillRestoresHer) {
  LaunchIntoALongFlight(1.0f / 64.0f);
  Settings().SetTapDelay(0.125f);  // eight frames
  Pointer().Press();
  StepFrames(1);
  for (int held = 1; held <= 8; ++held) {
    StepFrames(1);
    EXPECT_EQ(Player().CurrentSpeedRotate(), 20.0f) << "held for " << held << "/64 s, not longer than the delay";
    EXPECT_FALSE(Bool("IsSalt"));
  }
  StepFrames(1);
  EXPECT_GT(Player().CurrentSpeedRotate(), 20.0f) << "9/64 s is longer than the delay";
  EXPECT_EQ(Capsule().Height(), 1.15f);
  Pointer().Release();
  StepFrames(1);

  // A short hold: nothing speeds up, and the release still stretches her out.
  Capsule().SetHeight(2.0f);
  Capsule().SetRadius(0.4f);
  Rig().SetMappingWeight(0.2f);
  Pointer().Press();
  StepFrames(4);
  EXPECT_EQ(Player().CurrentSpeedRotate(), 20.0f);
  Pointer().Release();
  StepFrames(1);
  EXPECT_EQ(Capsule().Height(), 3.2f);
  EXPECT_EQ(Capsule().Radius(), 0.25f);
  EXPECT_EQ(Player().CurrentSpeedRotate(), 20.0f);
  EXPECT_EQ(Rig().MappingWeight(), 1.0f);
}

TEST_F(SteeringInputTest, LettingGoOfABarLocksTheAirInputForHalfASecondAndAHoldPastItCountsFromTheEarlierPress) {
  GripABar(1.0f / 64.0f);
  Settings().SetTapDelay(0.45f);
  ASSERT_TRUE(RunUntilFor([&] {
    const Vec3 f = Player().GetTransform().Forward();
    return f.y > 0.3f && f.z < 0.8f;
  }, 3.0));
  Pointer().Tap();
  StepFrames(1);
  ASSERT_EQ(Player().GetState(), StatePlayer::Jump);
  EXPECT_TRUE(Player().GetAnimator()->IsTriggerSet("Fly") || Player().GetAnimator()->CurrentStateName() == "fly");
  EXPECT_EQ(Player().CurrentSpeedRotate(), -6.25f);
  EXPECT_FALSE(Player().GetRigidbody()->IsKinematic());
  EXPECT_TRUE(Player().GetSceneObject().GetComponent<JumpPhysics>()->IsJump());
  EXPECT_FALSE(Get<HorizontalBarObstacle>("/Bar/Arrow").IsActive()) << "the launch switches the arrow off";

  StepFrames(5);
  Pointer().Press();  // 6/64 s after the launch: inside the lock-out
  for (int frame = 6; frame < 32; ++frame) {
    StepFrames(1);
    EXPECT_EQ(Player().CurrentSpeedRotate(), -6.25f) << frame << "/64 s after the launch";
    EXPECT_FALSE(Bool("IsSalt"));
  }
  // 32/64 s: the lock is over and the hold counts from the press before it (none this
  // level: game time 0), so the tuck starts at once although this hold began 0.41 s ago.
  StepFrames(1);
  EXPECT_GT(Player().CurrentSpeedRotate(), 20.0f);
  EXPECT_TRUE(Bool("IsSalt"));
}

TEST_F(SteeringInputTest, ABarPressLetsGoOnlyInsideTheStrictPostureWindowAndOtherwiseSheFalls) {
  const std::optional<Quat> at0855 = test::FacingExactly(0.855f, TurnAxis::Pitch, true);
  ASSERT_TRUE(at0855.has_value());
  ASSERT_FALSE(test::FacingExactly(-0.91f, TurnAxis::Pitch, true).has_value())
      << "-0.91 lies between two facings; its neighbours are tested";
  struct Case {
    const char* name;
    Quat rotation;
    bool launches;
  };
  const Case cases[] = {
      {"d exactly 0.855", *at0855, false},
      {"d just below 0.855", test::FacingBelow(0.855f, TurnAxis::Pitch, true), true},
      {"d just above -0.91", test::FacingAbove(-0.91f, TurnAxis::Pitch, true), true},
      {"d just below -0.91", test::FacingBelow(-0.91f, TurnAxis::Pitch, true), false},
      {"straight up", math::Euler(-90.0f, 0.0f, 0.0f), true},
      {"level ahead (forward y exactly 0)", math::Identity(), false},
      {"level, facing back (forward y exactly 0)", Quat(0.0f, 0.0f, 1.0f, 0.0f), false},
      {"nose down", math::Euler(40.0f, 0.0f, 0.0f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GripABar(kStep, true);
    Transform& t = Player().GetTransform();
    t.SetRotation(c.rotation);
    const Vec3 forward = t.Forward();
    GetLog().Clear();
    Pointer().Tap();
    StepFrames(1);
    ASSERT_FALSE(GetLog().PlainTexts().empty());
    EXPECT_EQ(GetLog().PlainTexts().front(), fmt::format("{}", forward.z)) << "the press logs d";
    if (c.launches) {
      EXPECT_EQ(Player().GetState(), StatePlayer::Jump);
      EXPECT_EQ(Player().CurrentSpeedRotate(), -6.25f);
      EXPECT_TRUE(Player().GetSceneObject().GetComponent<JumpPhysics>()->IsJump());
    } else {
      EXPECT_EQ(Player().GetState(), StatePlayer::Dead);
      EXPECT_EQ(Rig().Mode(), RagdollMode::Active);
      EXPECT_EQ(GetLog().PlainTexts().at(1), "Alive") << "the rig's life state, logged before the death";
      EXPECT_EQ(Rig().PinWeight(), 0.3f);
      EXPECT_FALSE(Player().GetAnimator()->IsEnabled());
    }
  }
}

TEST_F(SteeringInputTest, EachBarStepSwingsHerAboutTheBarThenPullsHerATenthOfTheWayToItAndATapLetsGoBeforeItsFramesSteps) {
  // The bar carries her in the physics steps, like the flight before and after it: each
  // step turns her about the line through the ramp's Source along +x by
  // 10 × SpeedRotateHorizontal × the step degrees, then moves her toward Source, a tenth
  // of the way per 1/60 s (the same share over time at any step). A frame swings her as
  // many times as it runs steps. The tap is read before the frame's steps, so they already
  // fly her: they spin her at a quarter of the bar's rate and swing her no more.
  struct Case {
    const char* name;
    float frameStep;
    int steps;  // physics steps in the frame (0.02 s each)
    bool tap;
  };
  const Case cases[] = {{"a frame with one step", kStep, 1, false},
                        {"a frame of 1/25 s: two steps", 2.0f * kStep, 2, false},
                        {"the frame of the let-go", kStep, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GripABar(c.frameStep, true);
    if (c.tap) {
      ASSERT_TRUE(RunUntilFor([&] {
        const Vec3 f = Player().GetTransform().Forward();
        return f.y > 0.3f && f.z < 0.8f;
      }, 3.0));
    } else {
      StepFrames(3);
    }
    ASSERT_EQ(Player().GetState(), StatePlayer::RotateHorizontal);
    Transform& t = Player().GetTransform();
    const Transform* source = Get<JumpObstacle>("/Bar").Source();
    ASSERT_NE(source, nullptr);
    const Vec3 pivot = source->Position();
    const Quat turn = math::AngleAxis(10.0f * Settings().SpeedRotateHorizontal() * kStep, math::kRight);
    const float share = math::ShareOverTime(0.1f, 1.0f / 60.0f, kStep);
    Vec3 expected = t.Position();
    Quat expectedRotation = t.Rotation();
    for (int step = 0; step < c.steps; ++step) {
      expected = pivot + turn * (expected - pivot);
      expected += share * (pivot - expected);
      expectedRotation = turn * expectedRotation;
    }
    if (c.tap) {
      const Quat spin = math::Euler(10.0f * Settings().SpeedRotateHorizontal() * 0.25f * kStep, 0.0f, 0.0f);
      const Quat flown = t.Rotation() * spin;
      Pointer().Tap();
      StepFrames(1);
      EXPECT_EQ(Player().GetState(), StatePlayer::Jump);
      EXPECT_TRUE(test::QuatNear(t.Rotation(), flown, 0.05f)) << "the frame's step flies her";
      continue;
    }
    StepFrames(1);
    EXPECT_EQ(Player().GetState(), StatePlayer::RotateHorizontal);
    EXPECT_TRUE(test::VecNear(t.Position(), expected, 1e-4f));
    EXPECT_TRUE(test::QuatNear(t.Rotation(), expectedRotation, 0.05f));
  }
}

TEST_F(SteeringInputTest, InAPipeEveryFrameTheHoldSetsTheTuckAndHerFacingSetsTheSlidePose) {
  LevelBuilder level;
  level.Floor(-5, 60).KinematicGirl().Pipe("Pipe", {0, 0.9f, 5});
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Pipe; }, 3.0));
  const MoveAlongPath& follower = Get<MoveAlongPath>("/Pipe/Path");
  ASSERT_TRUE(RunUntilFor([&] { return !follower.IsRiding(); }, 5.0));
  // The ride is over and she is still in the pipe state; now only the test turns her.
  Player().GetRigidbody()->SetKinematic(true);
  Animator& animator = *Player().GetAnimator();
  struct Case {
    const char* name;
    Quat facing;
    const char* pose;
    const char* other;
  };
  const Case cases[] = {{"nose up", math::Euler(-30.0f, 0.0f, 0.0f), "IsSlideBottom", "IsSlide"},
                        {"level (forward y exactly 0)", math::Identity(), "IsSlideBottom", "IsSlide"},
                        {"nose down", math::Euler(30.0f, 0.0f, 0.0f), "IsSlide", "IsSlideBottom"},
                        {"upside down, nose up", math::Euler(-150.0f, 0.0f, 0.0f), "IsSlideBottom", "IsSlide"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    animator.SetBool("IsSlide", false);
    animator.SetBool("IsSlideBottom", false);
    Player().GetTransform().SetRotation(c.facing);
    StepFrames(1);
    ASSERT_EQ(Player().GetState(), StatePlayer::Pipe);
    EXPECT_TRUE(Bool(c.pose));
    EXPECT_FALSE(Bool(c.other)) << "one frame sets one pose";
  }
  Pointer().Press();
  StepFrames(1);
  EXPECT_TRUE(Bool("IsSalt"));
  StepFrames(2);
  EXPECT_TRUE(Bool("IsSalt")) << "held";
  Pointer().Release();
  StepFrames(1);
  EXPECT_FALSE(Bool("IsSalt"));
}

TEST_F(SteeringInputTest, APressInTheFrameOfTheGripIsNotALetGo) {
  // The press comes in the frame in which she reaches the bar: it was made in the air. A
  // first run finds that frame; the second presses in it.
  const auto framesToGrip = [&](int pressAt) {
    LevelBuilder level;
    level.Floor(-5, 60).KinematicGirl().Bar("Bar", {0, 0.9f, 2.5f});
    EXPECT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(kStep);
    StepFrames(1);
    StartGame();
    for (int frame = 1; frame <= 200; ++frame) {
      if (frame == pressAt) Pointer().Press();
      StepFrames(1);
      if (Player().GetState() != StatePlayer::Run) return frame;
    }
    return -1;
  };
  const int grip = framesToGrip(-1);
  ASSERT_GT(grip, 1);
  ASSERT_EQ(framesToGrip(grip), grip);
  EXPECT_EQ(Player().GetState(), StatePlayer::RotateHorizontal) << "the press in the grip frame let nothing go";
  StepFrames(1);
  Pointer().Release();
  StepFrames(3);
  EXPECT_EQ(Player().GetState(), StatePlayer::RotateHorizontal) << "still on the bar";
  EXPECT_EQ(Player().GetDeathCause(), DeathCause::None);
}

TEST_F(SteeringInputTest, ATapOffTheBarSaysTooEarlyBeforeTheSwingReachesTheWindowAndTooLateAfterIt) {
  struct Case {
    const char* name;
    float gripPitch;         // her pitch as she grips (positive: nose down)
    float tapPitchBelow;     // the tap comes once her pitch is below this (she swings nose up)
    DeathCause expected;
  };
  const Case cases[] = {
      {"level grip, tap at once", 0.0f, 1.0f, DeathCause::ReleasedTooEarly},
      {"nose-down grip, tap before she comes level", 40.0f, 35.0f, DeathCause::ReleasedTooEarly},
      {"level grip, tap after she swung over onto her back", 0.0f, -170.0f, DeathCause::ReleasedTooLate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 60).KinematicGirl().Bar("Bar", {0, 0.9f, 5.0f});
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    Player().GetTransform().SetRotation(math::Euler(c.gripPitch, 0.0f, 0.0f));
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::RotateHorizontal; }, 3.0));
    // Her pitch, unwrapped as she swings nose up from the grip.
    float pitch = c.gripPitch;
    Vec3 last = Player().GetTransform().Forward();
    ASSERT_TRUE(RunUntilFor(
        [&] {
          const Vec3 now = Player().GetTransform().Forward();
          pitch += glm::degrees(std::atan2(glm::cross(last, now).x, glm::dot(last, now)));
          last = now;
          return pitch < c.tapPitchBelow;
        },
        3.0));
    Pointer().Tap();
    StepFrames(1);
    EXPECT_EQ(Player().GetState(), StatePlayer::Dead);
    EXPECT_EQ(Player().GetDeathCause(), c.expected);
  }
}

TEST_F(SteeringInputTest, OnASlideHerPoseFollowsTheHoldAndSheTurnsTwoPercentAFrameTowardLyingOnHerBack) {
  struct Case {
    const char* name;
    Vec3 euler;    // her facing as she enters
    float target;  // pitch she turns toward
  };
  // Whatever her entry, she lies down on her back: a few degrees either side of level
  // lead to the same pose.
  const Case cases[] = {{"level", {0, 0, 0}, -90.0f},      {"3 degrees nose down", {3, 0, 0}, -90.0f},
                        {"6 degrees nose up", {-6, 0, 0}, -90.0f},
                        {"nose up", {-20, 0, 0}, -90.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelBuilder level;
    level.Floor(-5, 20).KinematicGirl(Vec3(0.0f), c.euler)
        .Slide("Slide", {0, 0, 2}, R"({"SlideObstacle": {"_speedSlide": 0.1, "_speedSlideDown": 0}, "Chute": {"active": false}})");
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Slide; }, 3.0));
    const Quat target = math::Euler(c.target, 0.0f, 0.0f);
    for (int frame = 0; frame < 5; ++frame) {
      const float before = math::Angle(Player().GetTransform().Rotation(), target);
      StepFrames(1);
      EXPECT_NEAR(math::Angle(Player().GetTransform().Rotation(), target), 0.98f * before, 0.01f);
    }
    Pointer().Press();
    StepFrames(2);
    EXPECT_TRUE(Bool("IsSalt"));
    Pointer().Release();
    StepFrames(1);
    EXPECT_FALSE(Bool("IsSalt"));
    Pointer().Release();
  }
}

}  // namespace
}  // namespace salto::game
