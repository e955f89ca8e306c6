// The deferred-call timer: when a call runs, and what drops it.

#include <gtest/gtest.h>

#include "engine/scene/DeferredCalls.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

// Schedules calls with DeferredCall::After in a one-object scene, steps frames of a chosen length,
// and checks in which frame, in what order or whether each call ran. The callbacks capture the
// test's locals by reference, so a call has to have run or been dropped before those locals go out
// of scope.
class DeferredCallTest : public SceneFixture {
 protected:
  DeferredCallTest() { LoadScene(R"({"objects": [{"name": "Owner"}]})"); }
};

TEST_F(DeferredCallTest, RunsOnTheFirstFrameWhoseCountdownReachesZero) {
  struct Case {
    float delay;
    float frameStep;
    float timeScale;
    int frame;  // frame (1-based, counted from the scheduling) in which it runs; -1: never within 50
  };
  const Case cases[] = {
      {0.0f, 1.0f / 60.0f, 1.0f, 1},  // due at once: runs in the next deferred-call step
      {0.5f, 0.25f, 1.0f, 2},         // 0.5 - 0.25 - 0.25 = 0
      {0.6f, 0.25f, 1.0f, 3},
      {0.5f, 0.25f, 0.5f, 4},         // scaled time
      {0.05f, 0.25f, 1.0f, 1},        // a long frame overshoots: still once
      {0.5f, 0.25f, 0.0f, -1},        // paused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " step " << c.frameStep << " scale " << c.timeScale);
    SetFrameStep(c.frameStep);
    Time::SetTimeScale(c.timeScale);
    int ranAt = -1;
    int runs = 0;
    int frame = 0;
    DeferredCall::After(c.delay, [&] {
      ranAt = frame;
      ++runs;
    });
    // The callback reads this counter by reference, so it is declared outside the loop and holds
    // the number of the frame being stepped.
    for (frame = 1; frame <= 50; ++frame) StepFrames(1);
    EXPECT_EQ(ranAt, c.frame);
    EXPECT_EQ(runs, c.frame < 0 ? 0 : 1);
    // The paused case leaves its call pending; uncleared, it could run in a later case with
    // references to locals that are gone.
    GetEngine().Deferred().Clear();
  }
}

TEST_F(DeferredCallTest, CallsDueInOneFrameRunInSchedulingOrder) {
  std::vector<int> order;
  DeferredCall::After(0.05f, [&] { order.push_back(1); });
  DeferredCall::After(0.01f, [&] { order.push_back(2); });
  // One step of 0.1 s passes both delays, so the shorter one gains nothing: 1 still comes before
  // 2.
  SetFrameStep(0.1f);
  StepFrames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DeferredCallTest, ACallScheduledByACallWaitsForTheNextFrame) {
  int frame = 0;
  int innerRanAt = -1;
  DeferredCall::After(0.0f, [&] { DeferredCall::After(0.0f, [&] { innerRanAt = frame; }); });
  for (frame = 1; frame <= 3; ++frame) StepFrames(1);
  EXPECT_EQ(innerRanAt, 2);
}

TEST_F(DeferredCallTest, DroppedWhenItsSceneIsReplacedOrItsOwnerDestroyed) {
  int runs = 0;
  DeferredCall::After(0.1f, [&] { ++runs; });
  // The first call names no owner and goes with the scene it was scheduled in.
  LoadScene(R"({"objects": [{"name": "Other"}]})");
  SceneObject* owner = Find("/Other");
  DeferredCall::After(0.1f, *owner, [&] { ++runs; });
  SceneObject::Destroy(owner);
  RunFor(1.0);
  EXPECT_EQ(runs, 0);
  // Nothing pending shows that both calls were discarded, not merely held back.
  EXPECT_EQ(GetEngine().Deferred().PendingCount(), 0u);
}

TEST_F(DeferredCallTest, CancelledCallNeverRuns) {
  int runs = 0;
  const auto id = DeferredCall::After(0.1f, [&] { ++runs; });
  DeferredCall::Cancel(id);
  RunFor(0.5);
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace salto::test
