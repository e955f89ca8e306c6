// What the debug drawing gets: every collider's shape in world space, and contact points.

#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/Approx.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

// Loads small JSON scenes into the fixture's physics world, steps them, and checks what the world
// reports back: debug shapes, contact points, the collider set version, mesh collisions and ray
// hits. Scenes are laid out so that expected values follow from sizes and positions by hand. Where
// a result depends on simulation, the steps come between loading and reading. Objects are looked
// up by path, while debug shapes are read by index in scene order.
TEST_F(PhysicsFixture, DebugShapesListEveryColliderInWorldSpace) {
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "scale": [2, 1, 3], "components": [{"BoxCollider": {"size": [5, 1, 5]}}]},
    {"name": "Gate", "position": [0, 1, 4], "rotation": [0, 90, 0],
     "components": [{"BoxCollider": {"isTrigger": true, "center": [0, 0, 1]}}]},
    {"name": "Player", "position": [0, 1.2, 0], "scale": [1, 2, 1],
     "components": [{"RigidBody": {}}, {"CapsuleCollider": {"height": 1, "radius": 0.25, "direction": 1}}]},
    {"name": "Hidden", "active": false, "components": [{"SphereCollider": {"radius": 2}}]}
  ]})");
  StepPhysics(30);
  const std::vector<DebugShape> shapes = World().DebugShapes();
  // Four colliders, one shape each: the inactive Hidden object is listed too. The indices below
  // rely on this count, hence the ASSERT.
  ASSERT_EQ(shapes.size(), 4u);
  EXPECT_EQ(shapes[0].kind, ShapeKind::Box);
  // Collider size times object scale: 5 * 2, 1 * 1 and 5 * 3.
  EXPECT_TRUE(VecNear(shapes[0].size, Vec3(10, 1, 15)));
  EXPECT_TRUE(shapes[1].isTrigger);
  // A yaw of 90 degrees turns the local offset (0, 0, 1) into (1, 0, 0), which is added to the
  // position (0, 1, 4).
  EXPECT_TRUE(VecNear(shapes[1].position, Vec3(1, 1, 4), 1e-4f)) << "the centre offset turns with the object";
  EXPECT_EQ(shapes[2].kind, ShapeKind::Capsule);
  // The capsule runs along y, so its height of 1 takes the y scale of 2; the radius keeps the
  // scale of 1 across it.
  EXPECT_FLOAT_EQ(shapes[2].height, 2.0f);
  EXPECT_FLOAT_EQ(shapes[2].radius, 0.25f);
  // The floor's top is at y 0 and the capsule's half height is 1, so the body drops from 1.2 and
  // rests with its centre at 1.
  EXPECT_NEAR(shapes[2].position.y, 1.0f, 0.02f) << "where the simulation put it";
  EXPECT_TRUE(shapes[2].enabled);
  EXPECT_FALSE(shapes[3].enabled);
  EXPECT_EQ(shapes[3].collider.Get(), Find("/Hidden")->GetComponent<Collider>());

  ASSERT_FALSE(World().DebugContacts().empty()) << "the player stands on the floor";
  // Only the size of the y part is checked, so the normal may point from either body to the other.
  for (const DebugContact& c : World().DebugContacts()) EXPECT_NEAR(std::abs(c.normal.y), 1.0f, 1e-3f);
}

TEST_F(PhysicsFixture, TheColliderSetVersionMovesWhenAColliderComesGoesOrChangesWhatItIs) {
  // A list drawn from the known colliders by what they are (trigger or not, in the world
  // or not) stays valid exactly while the version stays: every change of that set or of
  // those properties moves it, and motion does not.
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"BoxCollider": {"size": [5, 1, 5]}}]},
    {"name": "Gate", "position": [0, 1, 4], "components": [{"BoxCollider": {"isTrigger": true}}]},
    {"name": "Ball", "position": [0, 2, 0], "components": [{"RigidBody": {}}, {"SphereCollider": {"radius": 0.25}}]}
  ]})");
  StepPhysics();
  struct Change {
    const char* name;
    std::function<void()> apply;
    bool moves;
  };
  // The cases share one scene and run in order, each starting from what the last one left. The
  // repeated trigger flag needs the case before it, enabling needs the disabling, and Gate is
  // destroyed last because earlier cases use it.
  const Change changes[] = {
      {"steps with a falling body", [&] { StepPhysics(5); }, false},
      {"a trigger moved", [&] { Object("/Gate").GetTransform().SetPosition(Vec3(1, 1, 4)); StepPhysics(); }, false},
      {"a collider made a trigger", [&] { Get<SphereCollider>("/Ball").SetTrigger(true); }, true},
      {"the same trigger flag again", [&] { Get<SphereCollider>("/Ball").SetTrigger(true); }, false},
      {"a collider disabled", [&] { Get<BoxCollider>("/Gate").SetEnabled(false); }, true},
      {"a collider enabled", [&] { Get<BoxCollider>("/Gate").SetEnabled(true); }, true},
      {"an object with a collider deactivated", [&] { Object("/Floor").SetActive(false); }, true},
      {"a collider added", [&] { Object("/Floor").CreateChild("Extra")->AddComponent<SphereCollider>(); }, true},
      {"a shape changed", [&] { Get<BoxCollider>("/Gate").SetSize(Vec3(2, 2, 2)); }, true},
      {"a collider destroyed", [&] { SceneObject::Destroy(&Object("/Gate")); StepPhysics(); }, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Read afresh for each case; only a difference counts, not by how much the version moved.
    const std::uint64_t before = World().ColliderSetVersion();
    c.apply();
    EXPECT_EQ(World().ColliderSetVersion() != before, c.moves);
  }

  // A mesh under a body is found to stay out of the world in the step after it came: the
  // version moves then too.
  Object("/Floor").SetActive(true);
  auto* carried = Object("/Ball").CreateChild("Carried")->AddComponent<MeshCollider>();
  carried->SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  // Taken after the mesh was added and filled, so the final comparison sees only the change made
  // by the step.
  const std::uint64_t added = World().ColliderSetVersion();
  EXPECT_TRUE(carried->IsInWorld());
  StepPhysics();
  EXPECT_FALSE(carried->IsInWorld());
  EXPECT_NE(World().ColliderSetVersion(), added);
}

TEST_F(PhysicsFixture, MeshCollidersCarryTrianglesFromCode) {
  LoadScene(R"({"objects": [
    {"name": "Chute", "components": [{"MeshCollider": {}}]},
    {"name": "Ball", "position": [0.5, 2, 0.5], "components": [{"RigidBody": {}}, {"SphereCollider": {"radius": 0.25}}]}
  ]})");
  auto& mesh = Get<MeshCollider>("/Chute");
  // A 4 by 4 square at height 0, split into two triangles wound so that both normals point up,
  // toward the ball. The ball falls at x = z = 0.5, right on the diagonal the triangles share.
  mesh.SetTriangles({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}, {0, 2, 1, 0, 3, 2});
  RunFor(2.0);
  EXPECT_NEAR(Object("/Ball").GetTransform().Position().y, 0.25f, 0.03f) << "resting on the mesh";

  // Drops earlier messages so that the count below covers just the two rejected calls.
  GetLog().Clear();
  // Index 1 is out of range, as there is a single vertex.
  mesh.SetTriangles({{0, 0, 0}}, {0, 0, 1});
  // Two indices do not make a whole triangle.
  mesh.SetTriangles({{0, 0, 0}, {1, 0, 0}}, {0, 1});
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 2);
  EXPECT_EQ(mesh.TriangleCount(), 2u) << "bad input leaves the mesh as it was";

  // Meshes are static only: under a body the mesh stays out of the world.
  SceneObject* carried = Object("/Ball").CreateChild("Carried");
  carried->AddComponent<MeshCollider>()->SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  StepPhysics();
  EXPECT_TRUE(GetLog().Contains("/Ball/Carried: a mesh collider is static only", LogLevel::Warning));
}

TEST_F(PhysicsFixture, RaysHitSolidsButNotTriggers) {
  LoadScene(R"({"objects": [
    {"name": "Fog", "position": [0, 0, 2], "components": [{"BoxCollider": {"isTrigger": true}}]},
    {"name": "Wall", "position": [0, 0, 5], "components": [{"BoxCollider": {"size": [4, 4, 1]}}]}
  ]})");
  // The direction has length 2 on purpose: the hit distance must still come out in world units,
  // not in multiples of the direction.
  const std::optional<RaycastHit> hit = World().Raycast(Vec3(0, 0, 0), Vec3(0, 0, 2), 100.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, Find("/Wall")->GetComponent<Collider>());
  // The wall is 1 thick around z 5, so its near face is at 4.5; the trigger centred at z 2 is
  // passed through.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_TRUE(VecNear(hit->normal, Vec3(0, 0, -1), 1e-3f));
  // A reach of 4 ends half a unit short of the wall's face.
  EXPECT_FALSE(World().Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), 4.0f).has_value());
  EXPECT_FALSE(World().Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), 100.0f, 0u).has_value()) << "no layer asked for";
}

}  // namespace
}  // namespace salto::test
