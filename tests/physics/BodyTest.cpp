// Rigid bodies: pushes by mode, frozen axes, kinematic moves, switches in mid-flight,
// capsule resizing, scene-file fields and the rejection of non-finite input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/Approx.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

// Fifty steps make one second in these tests, so this is 0.02 s; expected values below are built
// from it rather than from a literal.
constexpr float kDt = PhysicsFixture::kStep;

class BodyTest : public PhysicsFixture {
 protected:
  /// A free body of `mass` kg without gravity, alone in the world.
  RigidBody& FloatingBody(float mass) {
    // std::to_string prints six decimals, so a mass of 0.5 reaches the JSON as 0.500000. Angular
    // drag is zero so that a spin set by a test keeps its speed.
    LoadScene(R"({"objects": [{"name": "Body", "components": [{"RigidBody": {"mass": )" + std::to_string(mass) +
              R"(, "useGravity": false, "angularDrag": 0}}, {"SphereCollider": {"radius": 0.5}}]}]})");
    StepPhysics();
    return Get<RigidBody>("/Body");
  }
};

// One row of the push rules: Force adds push / mass * kDt, Acceleration push * kDt, Impulse push /
// mass, and VelocityChange the push itself.
struct PushCase {
  ForceMode mode;
  float mass;
  Vec3 push;
  Vec3 expected;  // velocity change over one step
};

class PushTest : public BodyTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTest, OneStepChangesTheVelocityByTheModesRule) {
  const PushCase& c = GetParam();
  RigidBody& body = FloatingBody(c.mass);
  body.AddForce(c.push, c.mode);
  StepPhysics();
  EXPECT_TRUE(VecNear(body.Velocity(), c.expected, 1e-4f));
  // No push is given before this second step. A force left in the accumulator would be applied
  // again and turn the first case's 1 m/s into 2 m/s.
  StepPhysics();
  EXPECT_TRUE(VecNear(body.Velocity(), c.expected, 1e-4f)) << "a push lasts one step";
}

TEST_P(PushTest, APushRightAfterTheSwitchToDynamicIsKept) {
  // The switch lands at the next step; a push given in between must not be lost (the
  // ragdoll is made active and thrown in the same call).
  const PushCase& c = GetParam();
  RigidBody& body = FloatingBody(c.mass);
  // A full step in between makes the body really kinematic, so the push below meets a switch that
  // is still pending and not a body that was dynamic all along.
  body.SetKinematic(true);
  StepPhysics();
  body.SetKinematic(false);
  body.AddForce(c.push, c.mode);
  StepPhysics();
  EXPECT_TRUE(VecNear(body.Velocity(), c.expected, 1e-4f));
  body.SetKinematic(true);
  body.AddForce(c.push, c.mode);  // a kinematic body ignores pushes
  StepPhysics();
  body.SetKinematic(false);
  // Velocity is held through a kinematic stretch, so it is zeroed here. Anything left after the
  // step could then only come from the push given while kinematic.
  body.SetVelocity(Vec3(0.0f));
  StepPhysics();
  EXPECT_TRUE(VecNear(body.Velocity(), Vec3(0.0f), 1e-4f));
}

// With a step of 0.02 s, 100 N on 2 kg gives 1 m/s, and (10, 0, -4) N on 0.5 kg gives (0.4, 0,
// -0.16). An acceleration of 30 gives 0.6 whatever the mass, an impulse of 8 on 4 kg gives 2, and
// the velocity change ignores its 7 kg.
INSTANTIATE_TEST_SUITE_P(
    Modes, PushTest,
    ::testing::Values(PushCase{ForceMode::Force, 2.0f, {0, 100, 0}, {0, 100.0f / 2.0f * kDt, 0}},
                      PushCase{ForceMode::Force, 0.5f, {10, 0, -4}, {10.0f / 0.5f * kDt, 0, -4.0f / 0.5f * kDt}},
                      PushCase{ForceMode::Acceleration, 5.0f, {0, 30, 0}, {0, 30.0f * kDt, 0}},
                      PushCase{ForceMode::Impulse, 4.0f, {0, 0, 8}, {0, 0, 2}},
                      PushCase{ForceMode::VelocityChange, 7.0f, {1, 2, 3}, {1, 2, 3}}));

TEST_F(BodyTest, FrozenRotationHoldsUnderTorqueAndFrozenPositionUnderForce) {
  RigidBody& body = FloatingBody(1.0f);
  body.SetConstraints(BodyConstraints::FreezeRotation | BodyConstraints::FreezePositionY);
  for (int i = 0; i < 20; ++i) {
    body.AddTorque(Vec3(50, -30, 80));
    // X is left free as a control: 1 N on 1 kg for 20 steps of 0.02 s gives 0.4 m/s, above the 0.3
    // checked below. Without it, a body that ignored every force would pass too.
    body.AddForce(Vec3(1, 100, 0));
    StepPhysics();
  }
  EXPECT_TRUE(VecNear(body.AngularVelocity(), Vec3(0.0f), 1e-6f));
  EXPECT_TRUE(QuatNear(body.Rotation(), math::Identity(), 1e-4f));
  EXPECT_FLOAT_EQ(body.Position().y, 0.0f);
  EXPECT_GT(body.Velocity().x, 0.3f) << "free axes still move";
  // No step runs before the next read, so the frozen axes must already be masked when the velocity
  // is set or read, not just inside the solver.
  body.SetAngularVelocity(Vec3(90, 0, 0));
  EXPECT_TRUE(VecNear(body.AngularVelocity(), Vec3(0.0f), 1e-6f));

  body.SetConstraints(BodyConstraints::None);
  // Lifting the constraints and a velocity-change torque both show at once, again without a step.
  // The unit is degrees, so 1 must read back as 1 and not as a converted radian value.
  body.AddTorque(Vec3(0, 0, 1), ForceMode::VelocityChange);  // deg/s
  EXPECT_NEAR(body.AngularVelocity().z, 1.0f, 1e-4f);
}

TEST_F(BodyTest, AngularVelocityIsInDegreesPerSecond) {
  RigidBody& body = FloatingBody(1.0f);
  body.SetAngularVelocity(Vec3(0, 90, 0));
  // 90 degrees per second over 50 steps of 0.02 s is a quarter turn. This relies on the zero
  // angular drag of the floating body, since any decay would leave the turn short.
  StepPhysics(50);  // one second
  EXPECT_TRUE(QuatNear(body.Rotation(), math::Euler(0, 90, 0), 0.1f));
}

// The box centre is 0.3 off the origin, so the pose of the object and the centre of its shape
// differ. The position is compared with exact equality: a target that came back through a velocity
// or an offset with rounding would fail here.
TEST_F(BodyTest, AKinematicMoveArrivesExactlyAtItsTargetAfterTheStep) {
  LoadScene(R"({"objects": [{"name": "Platform", "position": [1, 2, 3],
    "components": [{"RigidBody": {"isKinematic": true}}, {"BoxCollider": {"center": [0.3, 0, 0]}}]}]})");
  StepPhysics();
  RigidBody& body = Get<RigidBody>("/Platform");
  const Vec3 target(1.123456f, 2.5f, 7.777777f);
  const Quat turn = math::Euler(10, 20, 30);
  body.MovePosition(target);
  body.MoveRotation(turn);
  EXPECT_EQ(body.Position(), Vec3(1, 2, 3)) << "moves land in the step";
  StepPhysics();
  EXPECT_EQ(body.Position(), target);
  EXPECT_TRUE(QuatNear(body.Rotation(), turn, 1e-5f));
  // The move must end with its step. A body that kept the speed it needed to reach the target
  // would drift on during these five steps.
  StepPhysics(5);
  EXPECT_EQ(body.Position(), target) << "and stays there";
}

TEST_F(BodyTest, MoveRotationTurnsADynamicBodyThatKeepsItsVelocity) {
  RigidBody& body = FloatingBody(1.0f);
  body.SetConstraints(BodyConstraints::FreezeRotation);
  body.SetVelocity(Vec3(0, 0, 10));
  // The rotation constraint stops torque and spin but not an explicit MoveRotation. Velocity is in
  // world space, so turning the body by 45 degrees must not turn it, and z still advances by 10 *
  // 0.02 = 0.2 m.
  body.MoveRotation(math::Euler(45, 0, 0));
  StepPhysics();
  EXPECT_TRUE(QuatNear(body.Rotation(), math::Euler(45, 0, 0), 1e-3f));
  EXPECT_TRUE(VecNear(body.Velocity(), Vec3(0, 0, 10), 1e-4f));
  EXPECT_NEAR(body.Position().z, 10.0f * kDt, 1e-4f);
}

TEST_F(BodyTest, GravityAndKinematicSwitchInMidFlight) {
  RigidBody& body = FloatingBody(1.0f);
  body.SetUseGravity(true);
  // Ten steps are 0.2 s, which under normal gravity gives about -1.96 m/s; the bound of -1.5
  // leaves room for the integration scheme.
  StepPhysics(10);
  EXPECT_LT(body.Velocity().y, -1.5f);

  // The jump arc: gravity off, velocity set each step.
  body.SetUseGravity(false);
  for (int i = 0; i < 10; ++i) {
    body.SetVelocity(Vec3(0, 1, 5));
    StepPhysics();
  }
  EXPECT_TRUE(VecNear(body.Velocity(), Vec3(0, 1, 5), 1e-4f));

  // Kinematic: velocity no longer moves it, and it is kept for later.
  const Vec3 held = body.Position();
  // If the held velocity of 5 m/s still moved the body, five steps would carry it 0.5 m along z,
  // far beyond the tolerance.
  body.SetKinematic(true);
  StepPhysics(5);
  EXPECT_TRUE(VecNear(body.Position(), held, 1e-5f));
  EXPECT_TRUE(VecNear(body.Velocity(), Vec3(0, 1, 5), 1e-4f));
  // A velocity set while kinematic replaces the held one and is used in the very step in which the
  // switch lands: z moves on by 2 * 0.02 = 0.04 m.
  body.SetVelocity(Vec3(0, 0, 2));
  body.SetKinematic(false);
  StepPhysics();
  EXPECT_TRUE(VecNear(body.Velocity(), Vec3(0, 0, 2), 1e-4f));
  EXPECT_NEAR(body.Position().z, held.z + 2.0f * kDt, 1e-4f);
}

TEST_F(BodyTest, DragSlowsAsAnExponentialDecay) {
  RigidBody& body = FloatingBody(1.0f);
  body.SetDrag(1.0f);
  body.SetVelocity(Vec3(10, 0, 0));
  StepPhysics(50);
  // Drag 1 over one second leaves 10 / e, about 3.68 m/s. The tolerance also admits a decay
  // applied step by step: 0.98 to the power of 50 gives about 3.64.
  EXPECT_NEAR(body.Velocity().x, 10.0f * std::exp(-1.0f), 0.05f);
}

TEST_F(PhysicsFixture, ACapsuleResizeTakesEffectInTheNextStep) {
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"BoxCollider": {"size": [10, 1, 10]}}]},
    {"name": "Player", "position": [0, 1.6, 0],
     "components": [{"RigidBody": {"constraints": "FreezeRotation"}},
                    {"CapsuleCollider": {"height": 3.2, "radius": 0.25}}]}
  ]})");
  RunFor(1.0);
  EXPECT_NEAR(Object("/Player").GetTransform().Position().y, 1.6f, 0.02f);
  auto& capsule = Get<CapsuleCollider>("/Player");
  // Both setters run before the next step, so the simulation never sees the new height with the
  // old radius. Twice 0.61 is 1.22, more than the height of 1.15, which leaves no straight part
  // between the caps.
  capsule.SetHeight(1.15f);  // tucked
  capsule.SetRadius(0.61f);
  // Taken before any step, while the simulated shape may still be the old one. Index 1 is the
  // player because the floor comes first in the scene.
  const std::vector<DebugShape> before = World().DebugShapes();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_FLOAT_EQ(before[1].height, 1.15f) << "debug data follows the component";
  RunFor(1.0);
  // Tucked, the capsule is shorter than it is wide: a ball of radius 0.61.
  EXPECT_NEAR(Object("/Player").GetTransform().Position().y, 0.61f, 0.02f);
  capsule.SetHeight(3.2f);
  capsule.SetRadius(0.25f);
  StepPhysics();
  // With its centre near 0.61 and half its height 1.6, the capsule reaches about 0.99 m below the
  // floor's top. The bound of 0.65 lies above the resting tolerance of 0.63, so passing it proves
  // that one step has already moved the player.
  EXPECT_GT(Object("/Player").GetTransform().Position().y, 0.65f) << "stretched again, pushed out of the floor";
}

TEST_F(PhysicsFixture, ScaleAppliesToShapes) {
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "scale": [10, 1, 10], "components": [{"BoxCollider": {}}]},
    {"name": "Ball", "position": [3, 3, 3], "scale": [2, 2, 2], "components": [{"RigidBody": {}}, {"SphereCollider": {"radius": 0.5}}]}
  ]})");
  RunFor(2.0);
  // The radius of 0.5 doubles to 1, so the centre rests at 1 and not at 0.5. The ball falls at x =
  // 3, which lies on the floor only because the floor's scale widens its box to reach 5 m each
  // way.
  EXPECT_NEAR(Object("/Ball").GetTransform().Position().y, 1.0f, 0.02f) << "a 1 m ball on a 10 m floor";
}

TEST_F(PhysicsFixture, SceneFilesSetTheBodysFields) {
  LoadScene(R"({"objects": [{"name": "B", "components": [{"RigidBody": {
    "mass": 3.5, "isKinematic": true, "useGravity": false, "drag": 0.5, "angularDrag": 2,
    "constraints": "FreezeRotation", "continuous": false}}]}]})");
  const RigidBody& body = Get<RigidBody>("/B");
  EXPECT_FLOAT_EQ(body.Mass(), 3.5f);
  EXPECT_TRUE(body.IsKinematic());
  EXPECT_FALSE(body.UseGravity());
  EXPECT_FLOAT_EQ(body.Drag(), 0.5f);
  EXPECT_FLOAT_EQ(body.AngularDrag(), 2.0f);
  EXPECT_EQ(body.Constraints(), BodyConstraints::FreezeRotation);
  EXPECT_FALSE(body.IsContinuous());
  // The body has no collider and the test runs no step of its own, yet it must already be part of
  // the world.
  EXPECT_TRUE(body.IsInWorld());
}

TEST_F(BodyTest, NonFiniteInputIsRejectedWithTheObjectsPathAndTheWorldStaysValid) {
  RigidBody& body = FloatingBody(1.0f);
  body.SetVelocity(Vec3(1, 0, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Cleared so that the counts below start at zero. Each of the ten calls that follow must log one
  // error and leave the body as it was; the mass of -1 is finite but refused all the same.
  GetLog().Clear();
  body.SetVelocity(Vec3(nan, 0, 0));
  body.SetAngularVelocity(Vec3(0, inf, 0));
  body.AddForce(Vec3(0, 0, nan));
  body.AddForce(Vec3(inf, 0, 0), ForceMode::VelocityChange);
  body.AddTorque(Vec3(nan));
  body.MovePosition(Vec3(nan));
  body.MoveRotation(Quat(nan, 0, 0, 0));
  body.SetPosition(Vec3(0, -inf, 0));
  body.SetMass(nan);
  body.SetMass(-1.0f);
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 10);
  EXPECT_TRUE(GetLog().Contains("/Body", LogLevel::Error));
  // A pose written straight into the transform is refused in the step.
  Object("/Body").GetTransform().SetPosition(Vec3(nan, 0, 0));
  StepPhysics(3);
  // Three steps add a single error: the bad pose is refused once and not reported again in each
  // step.
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 11);
  EXPECT_TRUE(math::IsFinite(body.Position()));
  EXPECT_TRUE(VecNear(body.Velocity(), Vec3(1, 0, 0), 1e-5f));
  EXPECT_FLOAT_EQ(body.Mass(), 1.0f);
  EXPECT_NEAR(body.Position().x, 3.0f * kDt, 1e-4f) << "it went on as before";
}

}  // namespace
}  // namespace salto::test
