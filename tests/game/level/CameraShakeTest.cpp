// The camera shake: the noise gain falls linearly from the intensity to exactly 0.

#include <gtest/gtest.h>

#include <vector>

#include "game/level/CameraShake.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Loads a small level, starts shakes on the main camera and reads the noise gain of its follow
// camera after every stepped frame. ShakeCamera sets the gain at once, and the following frames
// lower it, so a test sets the frame step before it starts a shake. Shake and Gain look their
// components up by path at each call, which needs the scene from SetUp.
class CameraShakeTest : public test::GameFixture {
 protected:
  void SetUp() override {
    LevelBuilder level;
    level.Floor(-5, 20).Girl();
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    StepFrames(1);
  }
  CameraShake& Shake() { return Get<CameraShake>("/MainCamera"); }
  float Gain() { return Get<FollowCamera>("/MainCamera").Noise().amplitudeGain; }
};

TEST_F(CameraShakeTest, OnCreationItFindsTheFollowCameraAndPublishesItself) {
  EXPECT_EQ(CameraShake::Instance.Get(), &Shake());
  EXPECT_EQ(Shake().GetFollowCamera(), &Get<FollowCamera>("/MainCamera"));
}

TEST_F(CameraShakeTest, TheGainFallsLinearlyToExactlyZeroInTheFrameTheTimeRunsOut) {
  struct Case {
    const char* name;
    float frameStep, intensity, time;
    std::vector<float> gains;  // after each frame
  };
  // The gain is intensity * (1 - elapsed / time), held at 0. Quarters: 0.125 s is four frames of
  // 1/32 s, each taking off 1.25. Overshoot: 2 * (1 - 0.0625 / 0.1) = 0.75, then 0.125 s is past
  // the end.
  const Case cases[] = {
      {"quarters", 1.0f / 32.0f, 5.0f, 0.125f, {3.75f, 2.5f, 1.25f, 0.0f}},
      {"one long frame", 0.25f, 5.0f, 0.1f, {0.0f}},
      {"a frame that overshoots", 0.0625f, 2.0f, 0.1f, {0.75f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFrameStep(c.frameStep);
    Shake().ShakeCamera(c.intensity, c.time);
    EXPECT_EQ(Gain(), c.intensity) << "the gain is the intensity at once";
    for (std::size_t i = 0; i < c.gains.size(); ++i) {
      StepFrames(1);
      EXPECT_NEAR(Gain(), c.gains[i], 1e-5f) << "after frame " << i + 1;
    }
    EXPECT_EQ(Gain(), 0.0f);
    EXPECT_LE(Shake().ShakeTimer(), 0.0f);
    // A value that the shake would not produce, so a late write of 0 would show.
    Get<FollowCamera>("/MainCamera").Noise().amplitudeGain = 0.7f;
    StepFrames(3);
    EXPECT_EQ(Gain(), 0.7f) << "an ended shake leaves the camera alone";
    Get<FollowCamera>("/MainCamera").Noise().amplitudeGain = 0.0f;
  }
}

TEST_F(CameraShakeTest, ANewShakeReplacesARunningOne) {
  SetFrameStep(1.0f / 32.0f);
  Shake().ShakeCamera(5.0f, 0.125f);
  StepFrames(2);
  EXPECT_NEAR(Gain(), 2.5f, 1e-5f);
  Shake().ShakeCamera(2.0f, 0.25f);
  EXPECT_EQ(Gain(), 2.0f);
  StepFrames(1);
  EXPECT_NEAR(Gain(), 1.75f, 1e-5f);
  // The second shake lasts 0.25 s, which is 8 frames; one has run, so these 7 end it.
  StepFrames(7);
  EXPECT_EQ(Gain(), 0.0f);
}

TEST_F(CameraShakeTest, AShakeWithoutTimeLeavesTheCameraStillRatherThanShakingForGood) {
  for (const float time : {0.0f, -1.0f}) {
    SCOPED_TRACE(time);
    Shake().ShakeCamera(5.0f, time);
    // Checked before a frame runs: the call itself must leave the gain at 0.
    EXPECT_EQ(Gain(), 0.0f);
    StepFrames(2);
    EXPECT_EQ(Gain(), 0.0f);
  }
}

}  // namespace
}  // namespace salto::game
