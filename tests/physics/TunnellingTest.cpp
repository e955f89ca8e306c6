// Fast bodies do not skip thin volumes: the steps are swept.

#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

using Kind = ContactRecorder::Kind;

// Sends bodies through a thin gate, or at a thin wall, so fast that the positions at the ends of
// the steps can lie on either side of it. Each test loads a scene, turns gravity off, sets the
// body moving, runs enough steps to carry it well past the obstacle and then checks the gate's
// recorder or the final position. A step lasts 0.02 s, so 20 m/s covers 0.4 m per step and the
// starting z decides where the steps end.
struct CrossingCase {
  const char* name;
  const char* body;  // the mover's components
  float speed;       // m/s along +z
  float start;       // z at which it starts; chosen so that no step ends inside the volume
  bool kinematic;    // moved by MovePosition instead of its velocity
};

class TunnellingTest : public PhysicsFixture, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(TunnellingTest, CrossingAThinTriggerInOneStepStillEntersAndExits) {
  const CrossingCase& c = GetParam();
  // `start` and `body` are pasted into the JSON text: to_string writes -3 as -3.000000, a valid
  // number, and `body` is a component list without its brackets.
  LoadScene(std::string(R"({"objects": [
    {"name": "Gate", "position": [0, 0, 0],
     "components": [{"BoxCollider": {"isTrigger": true, "size": [4, 4, 0.2]}}, {"ContactRecorder": {"label": "gate"}}]},
    {"name": "Mover", "position": [0, 0, )") +
            std::to_string(c.start) + R"(], "components": [)" + c.body + R"(]}]})");
  World().SetGravity(Vec3(0.0f));
  RigidBody& body = Get<RigidBody>("/Mover");
  // A dynamic body gets its velocity once and keeps it, as neither gravity nor a solid stands in
  // its way. A kinematic one gets a new target before every step instead, the same distance on: 20
  // m/s · 0.02 s = 0.4 m.
  if (!c.kinematic) body.SetVelocity(Vec3(0, 0, c.speed));
  for (int i = 0; i < 40; ++i) {
    if (c.kinematic) body.MovePosition(body.Position() + Vec3(0, 0, c.speed * kStep));
    StepPhysics();
  }
  // Forty steps of 0.4 m take a body from -3 to about 13. Without this check, one that stopped
  // early would show up merely as a missing exit.
  ASSERT_GT(body.Position().z, 3.0f) << "it went through";
  const auto& gate = Get<ContactRecorder>("/Gate");
  // Exactly one, whether the sweep alone finds the gate or several steps end in overlap, as with
  // the tucked player, whose radius of 0.61 reaches the gate from z = -0.6, -0.2, 0.2 and 0.6.
  EXPECT_EQ(gate.Count(Kind::Enter, "Mover"), 1) << c.name;
  EXPECT_EQ(gate.Count(Kind::Exit, "Mover"), 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Movers, TunnellingTest,
    ::testing::Values(
        // Sampled at -0.2 and +0.2, a 5 cm ball never overlaps the 20 cm gate.
        CrossingCase{"small ball", R"({"RigidBody": {}}, {"SphereCollider": {"radius": 0.05}})", 20.0f, -3.0f, false},
        CrossingCase{"small kinematic ball",
                     R"({"RigidBody": {"isKinematic": true}}, {"SphereCollider": {"radius": 0.05}})", 20.0f, -3.0f,
                     true},
        CrossingCase{"stretched player", R"({"RigidBody": {}}, {"CapsuleCollider": {"height": 3.2, "radius": 0.25}})",
                     20.0f, -3.0f, false},
        CrossingCase{"tucked player", R"({"RigidBody": {}}, {"CapsuleCollider": {"height": 1.15, "radius": 0.61}})",
                     20.0f, -3.0f, false},
        // Twice the game's speed: sampled at -0.4 and +0.4, the capsule would miss the gate.
        CrossingCase{"player at twice the speed",
                     R"({"RigidBody": {}}, {"CapsuleCollider": {"height": 3.2, "radius": 0.25}})", 40.0f, -3.6f, false},
        CrossingCase{"kinematic player at twice the speed",
                     R"({"RigidBody": {"isKinematic": true}}, {"CapsuleCollider": {"height": 3.2, "radius": 0.25}})",
                     40.0f, -3.6f, true}),
    CaseName<CrossingCase>);

// The wall spans z = -0.025…0.025, while the ball's steps would end at -0.2 and +0.2 and never
// touch it. The body leaves `continuous` unset, so this also checks that sweeping is the default.
TEST_F(PhysicsFixture, AFastBallDoesNotPassThroughAThinWall) {
  LoadScene(R"({"objects": [
    {"name": "Wall", "position": [0, 0, 0], "components": [{"BoxCollider": {"size": [4, 4, 0.05]}}]},
    {"name": "Ball", "position": [0, 0, -3], "components": [{"RigidBody": {}}, {"SphereCollider": {"radius": 0.05}}]}
  ]})");
  World().SetGravity(Vec3(0.0f));
  Get<RigidBody>("/Ball").SetVelocity(Vec3(0, 0, 20));
  StepPhysics(30);
  // Unhindered, 30 steps would end at z = 9. The check asks just for the near side of the wall, so
  // the ball may rest against it or bounce back.
  EXPECT_LT(Object("/Ball").GetTransform().Position().z, 0.0f);
}

TEST_F(PhysicsFixture, SweepsCanBeSwitchedOff) {
  LoadScene(R"({"objects": [
    {"name": "Gate", "position": [0, 0, 0],
     "components": [{"BoxCollider": {"isTrigger": true, "size": [4, 4, 0.2]}}, {"ContactRecorder": {"label": "gate"}}]},
    {"name": "Mover", "position": [0, 0, -3],
     "components": [{"RigidBody": {"continuous": false}}, {"SphereCollider": {"radius": 0.05}}]}
  ]})");
  World().SetGravity(Vec3(0.0f));
  Get<RigidBody>("/Mover").SetVelocity(Vec3(0, 0, 20));
  // Twenty steps take the ball to z = 5, well past the gate, so the missing enter doesn't come
  // from stopping short.
  StepPhysics(20);
  EXPECT_EQ(Get<ContactRecorder>("/Gate").Count(Kind::Enter), 0) << "sampled steps miss the gate";
}

}  // namespace
}  // namespace salto::test
