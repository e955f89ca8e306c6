// How the frame meets the physics step for her: where she is drawn between two steps,
// that she moves on screen in every frame through the hand-overs of a pipe and a bar, how soon a press
// or a release reaches her spin and her drawn spin, and that a blend written per frame
// plays the same at any display rate.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/Time.h"
#include "game/track/MoveAlongPath.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

class FrameTimingTest : public test::GameFixture {
 protected:
  void StartRunning(float frameStep) {
    LevelBuilder level;
    level.Floor(-5, 60).Girl();
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(frameStep);
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Run; }, 1.0));
    StepFrames(10);
  }
  std::uint64_t Steps() { return World().StepCount(); }
  /// Degrees her drawn spin turned over the next frame (positive along her spin), and
  /// whether the frame ran a physics step.
  float DrawnTurnOverFrame(bool& stepped) {
    const Vec3 before = math::Forward(DrawnRotation(Player().GetTransform()));
    const std::uint64_t stepsBefore = Steps();
    StepFrames(1);
    stepped = Steps() != stepsBefore;
    const Vec3 now = math::Forward(DrawnRotation(Player().GetTransform()));
    return glm::degrees(std::atan2(glm::dot(glm::cross(before, now), Player().GetTransform().Right()), glm::dot(before, now)));
  }
  /// Degrees her body turned over the next frame, and how many steps it took.
  float TurnOverFrame(int& steps) {
    const Quat before = Player().GetTransform().Rotation();
    const std::uint64_t stepsBefore = Steps();
    StepFrames(1);
    steps = static_cast<int>(Steps() - stepsBefore);
    return math::Angle(before, Player().GetTransform().Rotation());
  }
};

TEST_F(FrameTimingTest, WhileSheRunsSheIsDrawnBetweenHerLastTwoStepsAndMovesOnScreenInEveryFrame) {
  StartRunning(1.0f / 60.0f);
  const Transform& her = Player().GetTransform();
  auto& skin = Get<SkinnedMeshRenderer>("/Girl/Player/Body/Mesh");
  const Transform& camera = Object("/MainCamera").GetTransform();
  // Up to a frame with a step, to know where the last step started and ended.
  Vec3 stepStart = her.Position();
  for (std::uint64_t steps = Steps(); Steps() == steps;) {
    stepStart = her.Position();
    StepFrames(1);
  }
  Vec3 stepped = her.Position();
  Vec3 drawn = DrawnPosition(her);
  float skinZ = skin.WorldBounds().Center().z;
  float cameraZ = camera.Position().z;
  int framesWithoutStep = 0;
  for (int frame = 0; frame < 60; ++frame) {
    const std::uint64_t steps = Steps();
    StepFrames(1);
    if (Steps() == steps) {
      ++framesWithoutStep;
      EXPECT_EQ(her.Position(), stepped) << "game code reads the stepped pose: no step, no move";
    } else {
      EXPECT_EQ(Steps(), steps + 1);
      stepStart = stepped;
      stepped = her.Position();
    }
    const float fraction = Time::StepFraction();
    EXPECT_TRUE(test::VecNear(DrawnPosition(her), math::Lerp(stepStart, stepped, fraction), 1e-5f))
        << "frame " << frame << ": drawn at the step fraction " << fraction;
    EXPECT_GT(DrawnPosition(her).z, drawn.z + 0.05f) << "frame " << frame << ": she moves on screen";
    drawn = DrawnPosition(her);
    // What hangs below her (the skinned mesh) and the camera move with the drawn pose.
    const float z = skin.WorldBounds().Center().z;
    EXPECT_GT(z, skinZ + 0.05f) << "frame " << frame;
    skinZ = z;
    EXPECT_GT(camera.Position().z, cameraZ) << "frame " << frame << ": the camera follows her drawn pose";
    cameraZ = camera.Position().z;
  }
  EXPECT_EQ(framesWithoutStep, 10) << "one frame in six has no physics step at 60 Hz against 50";
}

TEST_F(FrameTimingTest, SheMovesOnScreenInEveryFrameOnTheWayIntoThroughAndOutOfAPipe) {
  // The pipe takes her over from the physics as she enters and hands her back as she
  // leaves; neither hand-over may hold her drawn still for a frame (the ride's first step
  // used to aim at where she entered, and she stood in the pipe's mouth for a step).
  for (const float frameStep : {1.0f / 60.0f, 1.0f / 120.0f}) {
    SCOPED_TRACE(testing::Message() << "frame step " << frameStep);
    LevelBuilder level;
    level.Floor(-5, 60).KinematicGirl().Pipe("Pipe", {0, 0.9f, 5});
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(frameStep);
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Run; }, 1.0));
    ASSERT_TRUE(RunUntilFor([&] { return DrawnPosition(Player().GetTransform()).z > 0.1f; }, 1.0));
    const MoveAlongPath& follower = Get<MoveAlongPath>("/Pipe/Path");
    bool entered = false;
    int framesAfterRide = 0;
    Vec3 drawn = DrawnPosition(Player().GetTransform());
    for (int frame = 0; frame < 2000 && framesAfterRide < 30; ++frame) {
      StepFrames(1);
      const Vec3 now = DrawnPosition(Player().GetTransform());
      EXPECT_GT(glm::distance(now, drawn), 1e-4f) << "frame " << frame << " in state " << ToString(Player().GetState());
      drawn = now;
      entered = entered || follower.IsRiding();
      if (entered && !follower.IsRiding()) ++framesAfterRide;
    }
    EXPECT_TRUE(entered);
    EXPECT_EQ(framesAfterRide, 30) << "she left the pipe and was followed out";
  }
}

TEST_F(FrameTimingTest, SheMovesOnScreenInEveryFrameFromTheGripOfABarThroughTheLetGoIntoTheFlight) {
  // The bar hands her from the physics to its swing and back. A swing moved per frame was
  // drawn at the frame's time and the flight a step behind it, so she stood still on
  // screen after the let-go until the picture caught up; taps at every phase of the
  // frame against the step, at 60 and 120 Hz.
  for (const float frameStep : {1.0f / 60.0f, 1.0f / 120.0f}) {
    for (int delay = 0; delay < 5; ++delay) {
      SCOPED_TRACE(testing::Message() << "frame step " << frameStep << ", tap " << delay << " frames late");
      LevelBuilder level;
      level.Floor(-5, 60).Girl().Bar("Bar", {0, 0.9f, 2.5f},
                                     R"({"Destination": {"position": [0, 0, 40]}, "High": {"position": [0, 8, 20]}})");
      ASSERT_NE(LoadScene(level.Json()), nullptr);
      SetFrameStep(frameStep);
      StepFrames(1);
      StartGame();
      ASSERT_TRUE(RunUntilFor([&] { return DrawnPosition(Player().GetTransform()).z > 0.1f; }, 1.0));
      Vec3 drawn = DrawnPosition(Player().GetTransform());
      int facingUp = -1;
      int flying = 0;
      for (int frame = 0; frame < 1000 && flying < 20; ++frame) {
        const StatePlayer state = Player().GetState();
        const Vec3 f = Player().GetTransform().Forward();
        if (state == StatePlayer::RotateHorizontal && facingUp < 0 && f.y > 0.3f && f.z < 0.6f) facingUp = frame;
        if (facingUp >= 0 && frame == facingUp + delay) Pointer().Tap();
        StepFrames(1);
        const Vec3 now = DrawnPosition(Player().GetTransform());
        EXPECT_GT(glm::distance(now, drawn), 1e-4f) << "frame " << frame << " in state " << ToString(Player().GetState());
        drawn = now;
        if (facingUp >= 0 && Player().GetState() == StatePlayer::Jump) ++flying;
        ASSERT_NE(Player().GetState(), StatePlayer::Dead) << "frame " << frame;
      }
      EXPECT_EQ(flying, 20) << "she let go and flew";
    }
  }
}

TEST_F(FrameTimingTest, APressReachesTheSpinInTheFirstStepAfterItsFrameAndAReleaseInItsOwnFramesStep) {
  // One step per frame, so that every frame's step shows what the input did before it.
  LaunchIntoALongFlight(0.02f);
  int steps = 0;
  const float resting = TurnOverFrame(steps);
  ASSERT_EQ(steps, 1);
  EXPECT_NEAR(resting, 4.0f, 1e-3f) << "10 × 20 °/s over 0.02 s";

  Pointer().Press();
  EXPECT_NEAR(TurnOverFrame(steps), resting, 1e-3f) << "the press frame keeps the resting factor (the rule)";
  const float held = TurnOverFrame(steps);
  EXPECT_NEAR(held, 0.2f * (20.0f + 25.0f * PlayerHandler::HoldBlendShare(0.02f)), 1e-2f)
      << "the step right after the press frame already spins faster";
  EXPECT_GT(held, resting + 1.0f);

  StepFrames(5);
  Pointer().Release();
  EXPECT_NEAR(TurnOverFrame(steps), resting, 1e-3f) << "the release frame's own step is back at rest";
}

TEST_F(FrameTimingTest, APressShowsInHerDrawnSpinInTheNextFrameEvenWithoutAStepAndTheDrawnSpinNeverTurnsBack) {
  // At 60 Hz against 50 steps a second one frame in six runs no step, and one ends right
  // on a step: drawn only between steps, a press in the frame before either showed a
  // frame late. Her spin is drawn at the rate the frame's input set, so at every phase
  // of the six-frame pattern the frame after the press already spins faster; the press
  // frame keeps the resting rate (the rule), and neither the hold nor the release ever
  // draws her turning back.
  int withoutStep = 0;
  for (int phase = 0; phase < 6; ++phase) {
    SCOPED_TRACE(testing::Message() << "phase " << phase);
    LaunchIntoALongFlight(1.0f / 60.0f);
    bool stepped = true;
    for (int frame = 0; frame < 6 && stepped; ++frame) DrawnTurnOverFrame(stepped);
    ASSERT_FALSE(stepped) << "a frame without a step comes every six frames";
    StepFrames(phase);
    const float resting = DrawnTurnOverFrame(stepped);
    ASSERT_GT(resting, 0.0f);
    Pointer().Press();
    EXPECT_GT(DrawnTurnOverFrame(stepped), 0.0f) << "the press frame";
    const Quat steppedBefore = Player().GetTransform().Rotation();
    const float next = DrawnTurnOverFrame(stepped);
    EXPECT_GT(next, 1.2f * resting) << "the frame after the press spins faster on screen";
    if (!stepped) {
      ++withoutStep;
      EXPECT_EQ(Player().GetTransform().Rotation(), steppedBefore) << "drawing only: the stepped spin is the rule's";
    }
    for (int frame = 0; frame < 12; ++frame) EXPECT_GT(DrawnTurnOverFrame(stepped), 0.0f) << "held, frame " << frame;
    Pointer().Release();
    for (int frame = 0; frame < 12; ++frame) EXPECT_GT(DrawnTurnOverFrame(stepped), -1e-3f) << "released, frame " << frame;
  }
  EXPECT_EQ(withoutStep, 1) << "one phase puts the frame after the press on a frame without a step";
}

TEST_F(FrameTimingTest, TheHoldsBlendAndTheTurnOnASlideAreTheSameOverTimeAtAnyFrameRate) {
  // After the same time the same share of the way is gone, whether the display draws
  // 60, 120 or 240 frames a second (a fixed share per frame was 4 times as fast at 240).
  struct Case {
    const char* name;
    int framesPer60Hz;
  };
  const Case cases[] = {{"60 Hz", 1}, {"120 Hz", 2}, {"240 Hz", 4}};
  std::vector<float> factors;
  std::vector<float> slideAngles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float step = 1.0f / (60.0f * static_cast<float>(c.framesPer60Hz));
    LaunchIntoALongFlight(step);
    Pointer().Press();
    StepFrames(1);  // the press frame: the resting factor
    StepFrames(2 * c.framesPer60Hz);
    factors.push_back(Player().CurrentSpeedRotate());
    Pointer().Release();

    LevelBuilder level;
    level.Floor(-5, 20).KinematicGirl().Slide(
        "Slide", {0, 0, 2}, R"({"SlideObstacle": {"_speedSlide": 0.1, "_speedSlideDown": 0}, "Chute": {"active": false}})");
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    StepFrames(1);
    StartGame();
    ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == StatePlayer::Slide; }, 3.0));
    const Quat flat = math::Euler(-90.0f, 0.0f, 0.0f);
    const float before = math::Angle(Player().GetTransform().Rotation(), flat);
    StepFrames(10 * c.framesPer60Hz);
    slideAngles.push_back(math::Angle(Player().GetTransform().Rotation(), flat) / before);
  }
  for (std::size_t i = 1; i < factors.size(); ++i) {
    EXPECT_NEAR(factors[i], factors[0], 1e-3f) << cases[i].name;
    EXPECT_NEAR(slideAngles[i], slideAngles[0], 1e-3f) << cases[i].name;
  }
  EXPECT_NEAR(factors[0], 20.0f + 25.0f * (1.0f - 1.0f / 36.0f), 1e-3f) << "5/6 of the gap per 60 Hz frame";
  EXPECT_NEAR(slideAngles[0], std::pow(0.98f, 10.0f), 1e-3f) << "2% of the way per 60 Hz frame";
}

}  // namespace
}  // namespace salto::game
