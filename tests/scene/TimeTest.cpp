// The frame clock: physics steps from the accumulator, the clamp and the cap that keep a
// stall from spiralling, and scaled versus unscaled time.

#include <gtest/gtest.h>

#include "engine/scene/Time.h"
#include "tests/support/Recorder.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

class TimeTest : public SceneFixture {
 protected:
  TimeTest() {
    Recorder::Register();
    LoadScene(R"({"objects": [{"name": "Stepper", "components": [{"Recorder": {}}]}]})");
    Find("/Stepper")->GetComponent<Recorder>()->onPhysicsStep = [this](Recorder&) { ++steps; };
  }
  int steps = 0;
};

TEST_F(TimeTest, PhysicsStepsFollowScaledTime) {
  struct Case {
    float frameStep;
    float timeScale;
    int frames;
    int expectedSteps;
  };
  const Case cases[] = {
      {1.0f / 60.0f, 1.0f, 60, 50},  // one second at 0.02 s steps
      {1.0f / 30.0f, 1.0f, 30, 50},
      {1.0f / 60.0f, 0.5f, 60, 25},
      {1.0f / 60.0f, 0.0f, 60, 0},   // a time scale of 0 pauses physics
      {0.0f, 1.0f, 60, 0},           // a frame step of 0 advances nothing
      {2.0f, 1.0f, 1, 10},           // a 2 s stall: clamped to 1/3 s, capped at 10 steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.frameStep << " scale " << c.timeScale);
    GetEngine().GetTime().physicsAccumulator = 0.0;
    steps = 0;
    Time::SetTimeScale(c.timeScale);
    SetFrameStep(c.frameStep);
    StepFrames(c.frames);
    EXPECT_NEAR(steps, c.expectedSteps, 1);
  }
}

TEST_F(TimeTest, AStallDoesNotOweStepsToLaterFrames) {
  SetFrameStep(2.0f);
  StepFrames(1);
  steps = 0;
  SetFrameStep(1.0f / 60.0f);
  StepFrames(3);
  EXPECT_LE(steps, 3);
}

TEST_F(TimeTest, ScaledAndUnscaledClocks) {
  Time::SetTimeScale(0.5f);
  SetFrameStep(0.1f);
  const double game0 = Time::GameTime();
  const double real0 = Time::UnscaledTime();
  StepFrames(10);
  EXPECT_NEAR(Time::GameTime() - game0, 0.5, 1e-5);
  EXPECT_NEAR(Time::UnscaledTime() - real0, 1.0, 1e-5);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);

  SetFrameStep(2.0f);  // clamped for game time, not for the real clock
  StepFrames(1);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f / 3.0f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 2.0f);
}

TEST_F(TimeTest, InvalidSettingsAreRefusedWithAnError) {
  Time::SetTimeScale(-1.0f);
  Time::SetFixedDeltaTime(0.0f);
  Time::SetFixedDeltaTime(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 3);
}

}  // namespace
}  // namespace salto::test
