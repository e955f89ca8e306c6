// Sleeping bodies: one put to sleep stays where it is, against gravity too, until
// something wakes it; a push, a velocity, a teleport or a move from code, a body that
// hits it or a body jointed to it wakes it, and once woken it does not fall asleep again
// on its own.

#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/RigidBody.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

// A ball held 2 m above the floor, a second one jointed below it, and a third high
// above the first, out of the way until it is dropped.
constexpr const char* kScene = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"BoxCollider": {"size": [30, 1, 30]}}]},
  {"name": "Ball", "position": [0, 2, 0],
   "components": [{"RigidBody": {"mass": 1}}, {"SphereCollider": {"radius": 0.2}}],
   "children": [
    {"name": "Below", "position": [0, -0.5, 0],
     "components": [{"RigidBody": {"mass": 1}}, {"SphereCollider": {"radius": 0.2}},
                    {"Joint": {"kind": "ConeTwist", "connectedBody": "..:RigidBody", "anchor": [0, 0.25, 0],
                               "axis": [0, -1, 0], "swingAxis": [0, 0, 1], "swingLimit1": 30, "swingLimit2": 30,
                               "twistLimit": 10}}]}]},
  {"name": "Dropped", "position": [0, 8, 0], "components": [{"RigidBody": {"mass": 5, "isKinematic": true}},
                                                            {"SphereCollider": {"radius": 0.3}}]}
]})";

class SleepTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadScene(kScene), nullptr);
    StepPhysics();
    Ball().Sleep();
    Below().Sleep();
  }
  RigidBody& Ball() { return Get<RigidBody>("/Ball"); }
  RigidBody& Below() { return Get<RigidBody>("/Ball/Below"); }
};

TEST_F(SleepTest, ASleepingBodyStaysWhereItIsUntilWoken) {
  const Vec3 ball = Ball().Position();
  const Vec3 below = Below().Position();
  StepPhysics(50);
  EXPECT_TRUE(Ball().IsSleeping());
  EXPECT_TRUE(Below().IsSleeping());
  EXPECT_EQ(Ball().Position(), ball) << "gravity does not move a sleeper";
  EXPECT_EQ(Below().Position(), below);
  EXPECT_EQ(Ball().Velocity(), Vec3(0.0f));
}

struct WakeCase {
  const char* name;
  std::function<void(RigidBody&)> wake;
};

void PrintTo(const WakeCase& c, std::ostream* out) { *out << c.name; }

class SleepWake : public SleepTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(SleepWake, CodeThatMovesTheBodyWakesItAndWhatItIsJointedTo) {
  const float height = Ball().Position().y;
  GetParam().wake(Ball());
  EXPECT_FALSE(Ball().IsSleeping());
  StepPhysics();
  EXPECT_FALSE(Below().IsSleeping()) << "the jointed body wakes with it";
  StepPhysics(20);
  EXPECT_LT(Ball().Position().y, height - 0.1f) << "awake, it falls";
  EXPECT_FALSE(Ball().IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(Wakers, SleepWake,
                         ::testing::Values(WakeCase{"a push", [](RigidBody& b) { b.AddForce(Vec3(1, 0, 0)); }},
                                           WakeCase{"a velocity", [](RigidBody& b) { b.SetVelocity(Vec3(0.0f)); }},
                                           WakeCase{"a spin", [](RigidBody& b) { b.SetAngularVelocity(Vec3(0, 1, 0)); }},
                                           WakeCase{"a teleport",
                                                    [](RigidBody& b) { b.SetPosition(b.Position() + Vec3(1, 0, 0)); }},
                                           WakeCase{"a move", [](RigidBody& b) { b.MovePosition(b.Position()); }},
                                           WakeCase{"waking it", [](RigidBody& b) { b.WakeUp(); }}),
                         CaseName<WakeCase>);

TEST_F(SleepTest, ABodyThatHitsASleeperWakesItAndItStaysAwake) {
  RigidBody& dropped = Get<RigidBody>("/Dropped");
  dropped.SetKinematic(false);
  StepPhysics(70);  // falls 5.5 m onto the ball in about a second
  EXPECT_FALSE(Ball().IsSleeping());
  EXPECT_FALSE(Below().IsSleeping());
  StepPhysics(300);  // everything lies on the floor, still
  EXPECT_LT(Ball().Position().y, 1.0f) << "knocked down";
  EXPECT_FALSE(Ball().IsSleeping()) << "a body never falls asleep on its own";
}

TEST_F(SleepTest, OnlyADynamicBodyInTheWorldSleeps) {
  RigidBody& dropped = Get<RigidBody>("/Dropped");
  dropped.Sleep();
  EXPECT_FALSE(dropped.IsSleeping()) << "kinematic";
  // A switch to kinematic and back rebuilds the body awake.
  Ball().SetKinematic(true);
  StepPhysics();
  Ball().SetKinematic(false);
  StepPhysics();
  EXPECT_FALSE(Ball().IsSleeping());
}

}  // namespace
}  // namespace salto::test
