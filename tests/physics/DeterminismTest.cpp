// The same scene with the same inputs gives bit-identical poses.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

// A pile of mixed bodies falling on a ramp, a short jointed chain, and a kinematic mover.
std::string PileScene() {
  std::string objects = R"(
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"BoxCollider": {"size": [30, 1, 30]}}]},
    {"name": "Ramp", "position": [0, 1, 2], "rotation": [20, 0, 5], "components": [{"BoxCollider": {"size": [6, 0.2, 6]}}]},
    {"name": "Mover", "position": [-3, 0.5, -3],
     "components": [{"RigidBody": {"isKinematic": true}}, {"CapsuleCollider": {"height": 1.6, "radius": 0.3}}]},
    {"name": "Upper", "position": [2, 4, 0], "components": [{"RigidBody": {}}, {"CapsuleCollider": {"height": 0.8, "radius": 0.1}}]},
    {"name": "Lower", "position": [2, 3.2, 0],
     "components": [{"RigidBody": {}}, {"CapsuleCollider": {"height": 0.8, "radius": 0.1}},
                    {"Joint": {"kind": "Hinge", "connectedBody": "/Upper", "anchor": [0, 0.4, 0], "spring": 50, "damper": 5}}]})";
  for (int i = 0; i < 12; ++i) {
    const float x = static_cast<float>(i % 3) * 0.7f - 0.7f;
    const float y = 3.0f + static_cast<float>(i) * 0.6f;
    const char* shape =
        i % 2 == 0 ? R"({"BoxCollider": {"size": [0.5, 0.4, 0.6]}})" : R"({"SphereCollider": {"radius": 0.3}})";
    objects += ",\n{\"name\": \"Body" + std::to_string(i) + "\", \"position\": [" + std::to_string(x) + ", " +
               std::to_string(y) + ", 2], \"rotation\": [" + std::to_string(i * 17) + ", " + std::to_string(i * 29) +
               ", 0], \"components\": [{\"RigidBody\": {\"mass\": " + std::to_string(1 + i % 4) + "}}, " + shape + "]}";
  }
  return "{\"objects\": [" + objects + "]}";
}

std::vector<float> RunPile(PhysicsFixture& fixture) {
  fixture.LoadScene(PileScene());
  RigidBody& mover = fixture.Get<RigidBody>("/Mover");
  for (int step = 0; step < 150; ++step) {
    mover.MovePosition(mover.Position() + Vec3(0.03f, 0, 0.04f));
    if (step == 40) fixture.Get<RigidBody>("/Body3").AddForce(Vec3(0, 400, 100));
    fixture.StepPhysics();
  }
  std::vector<float> bits;
  for (SceneObject* root : fixture.GetEngine().ActiveScene()->Roots()) {
    const Vec3 p = root->GetTransform().Position();
    const Quat q = root->GetTransform().Rotation();
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) bits.push_back(f);
  }
  return bits;
}

TEST_F(PhysicsFixture, TwoRunsOfOneSceneGiveBitIdenticalPoses) {
  const std::vector<float> first = RunPile(*this);
  // The same scene again in the same process: the world starts over once it is empty.
  LoadScene(R"({"objects": []})");
  const std::vector<float> second = RunPile(*this);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // And the pile did move: this is not a comparison of two resting scenes.
  EXPECT_LT(Object("/Body11").GetTransform().Position().y, 7.0f);
}

}  // namespace
}  // namespace salto::test
