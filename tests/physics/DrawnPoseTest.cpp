// The physics world's records for drawing between steps: moving bodies (dynamic, and
// kinematic ones sent by MovePosition) are drawn between where their last step started
// and ended, at the frame's step fraction, while their transforms keep the stepped pose;
// a body at rest is drawn where it is.

#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/Time.h"
#include "tests/support/Approx.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

class DrawnPoseTest : public PhysicsFixture {};

TEST_F(DrawnPoseTest, MovingBodiesAreDrawnBetweenTheirLastTwoStepsAtTheFraction) {
  LoadScene(R"({"objects": [
    {"name": "Flying", "components": [{"RigidBody": {"useGravity": false}}, {"SphereCollider": {"radius": 0.2}}]},
    {"name": "Carried", "position": [0, 5, 0], "components": [{"RigidBody": {"isKinematic": true}}, {"SphereCollider": {"radius": 0.2}}]},
    {"name": "Resting", "position": [0, 10, 0], "components": [{"RigidBody": {"useGravity": false}}, {"SphereCollider": {"radius": 0.2}}]}]})");
  RigidBody& flying = Get<RigidBody>("/Flying");
  RigidBody& carried = Get<RigidBody>("/Carried");
  const Transform& resting = Object("/Resting").GetTransform();
  flying.SetVelocity(Vec3(0, 0, 10));
  SetFrameStep(1.0f / 60.0f);
  struct Track {
    Vec3 start;
    Vec3 end;
  };
  Track f{flying.Position(), flying.Position()};
  Track k{carried.Position(), carried.Position()};
  int framesWithoutStep = 0;
  for (int frame = 0; frame < 30; ++frame) {
    carried.MovePosition(carried.Position() + Vec3(0.1f, 0, 0));  // asked every frame, done per step
    const std::uint64_t steps = World().StepCount();
    const Vec3 drawnBefore = DrawnPosition(flying.GetTransform());
    StepFrames(1);
    if (World().StepCount() == steps) {
      ++framesWithoutStep;
      EXPECT_EQ(flying.Position(), f.end) << "frame " << frame << ": no step, the transform stays";
    } else {
      f = {f.end, flying.Position()};
      k = {k.end, carried.Position()};
    }
    const float fraction = Time::StepFraction();
    EXPECT_TRUE(VecNear(DrawnPosition(flying.GetTransform()), math::Lerp(f.start, f.end, fraction), 1e-5f)) << frame;
    EXPECT_TRUE(VecNear(DrawnPosition(carried.GetTransform()), math::Lerp(k.start, k.end, fraction), 1e-5f)) << frame;
    if (frame > 0) {
      EXPECT_GT(DrawnPosition(flying.GetTransform()).z, drawnBefore.z + 0.1f) << "frame " << frame << ": drawn moving";
    }
    EXPECT_EQ(DrawnMatrix(resting), resting.LocalToWorld());
  }
  EXPECT_EQ(framesWithoutStep, 5);
  EXPECT_TRUE(VecNear(flying.Position(), Vec3(0, 0, 10.0f * 0.02f * 25.0f), 1e-4f)) << "25 steps, as without drawing";
}

}  // namespace
}  // namespace salto::test
