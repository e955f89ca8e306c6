// The autopilot's model of the air spin, checked against the rules it follows.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tools/autopilot/SpinPlanner.h"

namespace salto::autopilot {
namespace {

constexpr float kDt = 1.0f / 60.0f;

SpinState Resting() {
  SpinState s;
  s.frameStep = kDt;
  return s;
}

TEST(SpinPlannerTest, PredictionFollowsTheSpinRules) {
  struct Case {
    const char* name;
    SpinState state;
    int frames;
    int holdFrames;
    float expected;
    float tolerance;
  };
  SpinState afterBar = Resting();
  afterBar.currentFactor = -6.25f;
  afterBar.lockLeft = 0.5f;
  SpinState afterSlide = Resting();
  afterSlide.currentFactor = 0.0f;
  SpinState tucked = Resting();
  tucked.currentFactor = 45.0f;
  tucked.holding = true;
  SpinState tuckedInLock = tucked;
  tuckedInLock.lockLeft = 0.2f;
  const Case cases[] = {
      {"untouched: 200 °/s", Resting(), 60, 0, WrapDegrees(200.0f), 0.01f},
      // The press frame keeps the resting rate; the blend reaches 450 °/s within frames.
      {"held a second: almost 450 °/s", Resting(), 60, 60, WrapDegrees(445.0f), 5.0f},
      {"after a bar, locked: −62.5 °/s", afterBar, 30, 30, -31.25f, 0.01f},
      {"after a slide, untouched: no spin", afterSlide, 60, 0, 0.0f, 0.0f},
      // The tap's frame already turns her at the resting rate (input comes before the steps).
      {"after a slide, a tap sets the resting rate", afterSlide, 60, 1, WrapDegrees(200.0f), 0.01f},
      // Letting go takes in its own frame's steps: 200 °/s from the first frame on.
      {"tucked, let go now", tucked, 60, 0, WrapDegrees(200.0f), 0.01f},
      // A let-go in the lock is ignored, and nothing after it changes the rate.
      {"tucked, let go in the lock", tuckedInLock, 60, 0, WrapDegrees(450.0f), 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(PredictPitch(c.state, c.frames, c.holdFrames), c.expected, c.tolerance);
  }
}

TEST(SpinPlannerTest, BestPlanLandsUprightWhenAHoldCanDoIt) {
  // 1.2 s of flight: untouched she arrives at 240° (head down); a hold of about 0.48 s
  // adds the missing 120°.
  const SpinPlan plan = BestPlan(Resting(), 72);
  EXPECT_NEAR(plan.arrivalPitch, 0.0f, 5.0f);
  EXPECT_NEAR(plan.holdFrames * kDt, 0.48f, 0.05f);
}

TEST(SpinPlannerTest, BestPlanArrivesWhereThePredictionOfItsPlanSays) {
  // The planner goes on from each shorter hold to the next instead of predicting each
  // plan from the start; both must agree, through a lock and a tap delay alike.
  SpinState locked = Resting();
  locked.currentFactor = -6.25f;
  locked.lockLeft = 0.5f;
  SpinState delayed = Resting();
  delayed.tapDelay = 0.1f;
  delayed.holding = true;
  delayed.heldFor = 0.05f;
  for (const SpinState& state : {Resting(), locked, delayed}) {
    for (int frames : {1, 18, 72, 150}) {
      SCOPED_TRACE(frames);
      const SpinPlan plan = BestPlan(state, frames);
      EXPECT_NEAR(plan.arrivalPitch, PredictPitch(state, frames, plan.holdFrames, plan.startFrame), 0.01f);
    }
  }
}

TEST(SpinPlannerTest, BestPlanLeavesAGoodFlightAloneAndOtherwiseGetsAsCloseAsItCan) {
  // 1.8 s untouched is exactly one turn: no hold.
  EXPECT_EQ(BestPlan(Resting(), 108).holdFrames, 0);
  // 0.3 s cannot reach a full turn (at most 135°): the closest is not to hold at all
  // (60°), not a partial hold.
  const SpinPlan shortFlight = BestPlan(Resting(), 18);
  EXPECT_EQ(shortFlight.holdFrames, 0);
  EXPECT_NEAR(shortFlight.arrivalPitch, 60.0f, 0.5f);
}

TEST(SpinPlannerTest, ARingToPassTuckedPlacesTheHoldOverItAndStillLandsUpright) {
  // 1.2 s of flight with a ring from 0.6 s to 0.8 s: the 0.48 s hold that brings her
  // round must cover the ring (one frame early, so the tuck has taken), and starts later
  // than it would without the ring.
  const TuckWindow ring{36, 48};
  const SpinPlan plan = BestPlan(Resting(), 72, ring);
  EXPECT_NEAR(plan.arrivalPitch, 0.0f, 5.0f);
  EXPECT_LE(plan.startFrame, ring.first - 1);
  EXPECT_GE(plan.startFrame + plan.holdFrames, ring.last + 1);
  EXPECT_GT(plan.startFrame, 0);
  EXPECT_FALSE(plan.HoldsNow());

  // A ring that is already here: the hold starts now, however the landing comes out.
  const SpinPlan now = BestPlan(Resting(), 72, TuckWindow{0, 10});
  EXPECT_TRUE(now.HoldsNow());
  EXPECT_GE(now.holdFrames, 11);
}

TEST(SpinPlannerTest, WrapKeepsAnglesInAHalfOpenTurn) {
  EXPECT_FLOAT_EQ(WrapDegrees(540.0f), 180.0f);
  EXPECT_FLOAT_EQ(WrapDegrees(-180.0f), 180.0f);
  EXPECT_FLOAT_EQ(WrapDegrees(-190.0f), 170.0f);
  EXPECT_FLOAT_EQ(WrapDegrees(725.0f), 5.0f);
}

TEST(SpinPlannerTest, WrapIsTheRemainderOfATurnBitForBit) {
  // The plans compare wrapped pitches, so the short cuts for angles under two turns must
  // give exactly what the remainder gives: each edge of a range, the floats next to it,
  // a signed zero, and angles far outside.
  auto reference = [](float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped <= -180.0f) wrapped += 360.0f;
    if (wrapped > 180.0f) wrapped -= 360.0f;
    return wrapped;
  };
  std::vector<float> angles = {0.0f, -0.0f, 1e-30f, 179.99998f, 180.0f, 3.1e6f, -4.0e9f,
                               std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (float edge : {180.0f, 360.0f, 540.0f, 720.0f, 1080.0f}) {
    for (float sign : {1.0f, -1.0f}) {
      float a = sign * edge;
      for (int i = 0; i < 3; ++i) a = std::nextafter(a, 0.0f);
      for (int i = 0; i < 7; ++i, a = std::nextafter(a, sign * 1e9f)) angles.push_back(a);
    }
  }
  for (float a = -900.0f; a <= 900.0f; a += 0.37f) angles.push_back(a);
  for (float a : angles) {
    SCOPED_TRACE(a);
    const float expected = reference(a);
    const float got = WrapDegrees(a);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected)) << got << " vs " << expected;
    }
  }
}

}  // namespace
}  // namespace salto::autopilot
