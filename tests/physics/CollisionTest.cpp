// Solid contacts: collision begins with their velocity and points, compound bodies made
// of child colliders, the layer table keeping the player and her ragdoll apart, and
// collision groups.

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/Approx.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

using Kind = ContactRecorder::Kind;

// The crate's underside starts at 2.5 - 0.5 = 2 m and the floor's top is at 0. Both objects carry
// a recorder, so the same hit can be checked from either side.
TEST_F(PhysicsFixture, ABodyDroppedOnTheFloorBeginsOneCollisionAtItsFallSpeed) {
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0],
     "components": [{"BoxCollider": {"size": [10, 1, 10]}}, {"ContactRecorder": {"label": "floor"}}]},
    {"name": "Crate", "position": [0, 2.5, 0],
     "components": [{"RigidBody": {"mass": 2}}, {"BoxCollider": {"size": [1, 1, 1]}},
                    {"ContactRecorder": {"label": "crate"}}]}
  ]})");
  // Falls 2 m: about 6.3 m/s at the floor.
  RigidBody& crate = Get<RigidBody>("/Crate");
  Vec3 lastFallVelocity{0.0f};
  ASSERT_TRUE(RunUntil(
      [&] {
        // The begin is tested before the velocity is stored. The value kept is therefore from
        // before the contact, which would otherwise have taken the fall speed away.
        if (Get<ContactRecorder>("/Crate").Count(Kind::Begin) > 0) return true;
        lastFallVelocity = crate.Velocity();
        return false;
      },
      200));
  StepPhysics(50);  // resting: no further begins

  const auto& crateSide = Get<ContactRecorder>("/Crate");
  // The fifty resting steps must not add a begin: a contact that flickered while the crate settled
  // would raise this count.
  ASSERT_EQ(crateSide.Count(Kind::Begin), 1);
  const Collision& hit = crateSide.Entries().front().collision;
  EXPECT_EQ(crateSide.Entries().front().other, "Floor");
  EXPECT_EQ(hit.body, nullptr) << "the floor is static";
  // The floor comes up at the crate as fast as the crate was falling.
  EXPECT_NEAR(hit.relativeVelocity.y, -lastFallVelocity.y, 0.25f);
  // The stored speed can lag the impact by a step of gravity, about 0.2 m/s, hence the 0.25 above.
  // This bound keeps the check from passing when both values are small.
  EXPECT_GT(hit.relativeVelocity.y, 5.5f);
  EXPECT_NEAR(hit.relativeVelocity.x, 0.0f, 1e-3f);
  ASSERT_FALSE(hit.contacts.empty());
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_TRUE(VecNear(p.normal, Vec3(0, 1, 0), 1e-3f)) << "normals push the crate up";
    EXPECT_NEAR(p.point.y, 0.0f, 0.1f);
  }

  const auto& floorSide = Get<ContactRecorder>("/Floor");
  // Relative velocity is the other side's minus one's own. The crate sees about 0 - (-6.3) = 6.3
  // upwards and the floor the same downwards; the normals flip in the same way.
  ASSERT_EQ(floorSide.Count(Kind::Begin), 1);
  const Collision& seen = floorSide.Entries().front().collision;
  EXPECT_TRUE(VecNear(seen.relativeVelocity, -hit.relativeVelocity, 1e-5f));
  EXPECT_TRUE(VecNear(seen.contacts.front().normal, Vec3(0, -1, 0), 1e-3f));
  EXPECT_NEAR(crate.Position().y, 0.5f, 0.02f) << "it rests on the floor";
}

// The bench has a body but no collider of its own, so it would drop through the floor if the
// children's boxes were not taken as its shapes. The legs are 1 m high and centred on the body's
// height, which puts the bench at 0.5 when they stand.
TEST_F(PhysicsFixture, ChildCollidersMakeOneBodyThatRestsOnBoth) {
  // A bench: two legs under one body, 2 m apart.
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"BoxCollider": {"size": [10, 1, 10]}}]},
    {"name": "Bench", "position": [0, 2, 0], "components": [{"RigidBody": {"mass": 4}}],
     "children": [
       {"name": "Left", "position": [-1, 0, 0], "components": [{"BoxCollider": {"size": [0.4, 1, 0.4]}}]},
       {"name": "Right", "position": [1, 0, 0], "components": [{"BoxCollider": {"size": [0.4, 1, 0.4]}}]}
     ]}
  ]})");
  RunFor(2.0);
  const Transform& bench = Object("/Bench").GetTransform();
  EXPECT_NEAR(bench.Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(bench.Position().x, 0.0f, 0.01f);
  EXPECT_LT(math::Angle(bench.Rotation(), math::Identity()), 0.5f) << "level on both legs";
  // The legs moved with their body and kept their places on it.
  EXPECT_TRUE(VecNear(Object("/Bench/Left").GetTransform().Position(), bench.Position() + Vec3(-1, 0, 0), 1e-3f));
  // Two equal boxes at x = -1 and x = 1 balance, so the centre of mass falls on the body's origin,
  // where there is no shape.
  EXPECT_TRUE(VecNear(Get<RigidBody>("/Bench").WorldCenterOfMass(), bench.Position(), 1e-3f));
  EXPECT_NEAR(Get<RigidBody>("/Bench").Velocity().y, 0.0f, 0.05f);
}

// Two equal boxes at x = 0 and x = 2 put the centre of mass at (0 + 2) / 2 = 1.
TEST_F(PhysicsFixture, AnOffCentreChildShiftsTheCentreOfMass) {
  LoadScene(R"({"objects": [
    {"name": "Hammer", "position": [0, 5, 0], "components": [{"RigidBody": {}}],
     "children": [
       {"name": "Head", "position": [2, 0, 0], "components": [{"BoxCollider": {"size": [1, 1, 1]}}]},
       {"name": "Handle", "position": [0, 0, 0], "components": [{"BoxCollider": {"size": [1, 1, 1]}}]}
     ]}
  ]})");
  StepPhysics();
  // Compared with the current transform rather than the start height of 5, because gravity has
  // already moved the hammer during the step.
  EXPECT_TRUE(VecNear(Get<RigidBody>("/Hammer").WorldCenterOfMass(),
                      Object("/Hammer").GetTransform().Position() + Vec3(1, 0, 0), 1e-3f));
}

// Both objects stand on the same vertical axis, and the limb is narrower than the capsule, so it
// ends up inside it. A pair that was not filtered could not avoid touching. The frozen rotation
// keeps the capsule upright, so its centre settles at half its height, 1.0.
TEST_F(PhysicsFixture, ThePlayersCapsulePassesThroughHerRagdollButBothMeetTheFloor) {
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0],
     "components": [{"BoxCollider": {"size": [10, 1, 10], "layer": "Track"}}]},
    {"name": "Player", "position": [0, 1.2, 0],
     "components": [{"RigidBody": {"constraints": "FreezeRotation"}},
                    {"CapsuleCollider": {"height": 2, "radius": 0.25, "layer": "Player"}},
                    {"ContactRecorder": {"label": "player"}}]},
    {"name": "Limb", "position": [0, 3, 0],
     "components": [{"RigidBody": {}}, {"BoxCollider": {"size": [0.3, 0.3, 0.3], "layer": "Ragdoll"}},
                    {"ContactRecorder": {"label": "limb"}}]}
  ]})");
  RunFor(2.0);
  // The limb fell through the capsule (which stands 0.2…2.2 high) down to the floor.
  EXPECT_NEAR(Object("/Limb").GetTransform().Position().y, 0.15f, 0.03f);
  EXPECT_NEAR(Object("/Player").GetTransform().Position().y, 1.0f, 0.03f);
  // The heights alone could hide a brief touch on the way down, so the recorders must show that no
  // begin between the two was ever raised.
  EXPECT_EQ(Get<ContactRecorder>("/Limb").Count(Kind::Begin, "Player"), 0);
  EXPECT_EQ(Get<ContactRecorder>("/Limb").Count(Kind::Begin, "Floor"), 1);
  EXPECT_EQ(Get<ContactRecorder>("/Player").Count(Kind::Begin, "Floor"), 1);
}

// The crate's top is at 1.0 and the ball's radius is 0.25, so it first rests at 1.25. The gate
// spans heights 0.4 to 0.6 inside the crate, where the ball can only get by passing through.
TEST_F(PhysicsFixture, BodiesOfOneCollisionGroupPassThroughEachOtherFromTheNextStepButMeetTheRest) {
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0],
     "components": [{"BoxCollider": {"size": [10, 1, 10]}}]},
    {"name": "Crate", "position": [0, 0.5, 0],
     "components": [{"RigidBody": {"mass": 10}}, {"BoxCollider": {"size": [1, 1, 1]}},
                    {"ContactRecorder": {"label": "crate"}}]},
    {"name": "Ball", "position": [0, 1.3, 0],
     "components": [{"RigidBody": {}}, {"SphereCollider": {"radius": 0.25}},
                    {"ContactRecorder": {"label": "ball"}}]},
    {"name": "Gate", "position": [0, 0.5, 0],
     "components": [{"BoxCollider": {"size": [2, 0.2, 2], "isTrigger": true}}]}
  ]})");
  RunFor(1.0);
  // Not grouped: the ball rests on the crate.
  EXPECT_NEAR(Object("/Ball").GetTransform().Position().y, 1.25f, 0.03f);
  EXPECT_EQ(Get<ContactRecorder>("/Ball").Count(Kind::Begin, "Crate"), 1);
  // One group: the kept pair goes at once, and the ball drops through the crate onto the
  // floor, still passing the trigger on its way.
  Get<RigidBody>("/Crate").SetCollisionGroup(7);
  Get<RigidBody>("/Ball").SetCollisionGroup(7);
  // Counted just before the drop, so the later check measures this fall alone and does not depend
  // on earlier enters.
  const int gateEnters = Get<ContactRecorder>("/Ball").Count(Kind::Enter, "Gate");
  RunFor(1.5);
  EXPECT_NEAR(Object("/Ball").GetTransform().Position().y, 0.25f, 0.03f);
  EXPECT_NEAR(Object("/Crate").GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_EQ(Get<ContactRecorder>("/Ball").Count(Kind::Begin, "Crate"), 1) << "no new contact with the crate";
  EXPECT_EQ(Get<ContactRecorder>("/Ball").Count(Kind::Begin, "Floor"), 1);
  // Sharing a group turns off solid contact between the two bodies; the trigger must still report
  // the ball.
  EXPECT_EQ(Get<ContactRecorder>("/Ball").Count(Kind::Enter, "Gate"), gateEnters + 1);
  // Different groups collide again: the crate lifts off the ball's spot.
  Get<RigidBody>("/Ball").SetCollisionGroup(8);
  RunFor(0.5);
  // The ball lies inside the crate when the groups part, so the overlap itself starts a fresh
  // contact. The count goes from 1 to 2 without either body having to leave and return.
  EXPECT_EQ(Get<ContactRecorder>("/Ball").Count(Kind::Begin, "Crate"), 2);
}

// The pusher's front starts at z = -1.5 and the ball's back at -0.5, so 20 moves of 0.05 m close
// the gap. The pusher box is 0.9 high and spans 0.05 to 0.95, which keeps its underside just above
// the floor.
TEST_F(PhysicsFixture, AKinematicMoverPushesADynamicBodyButRaisesNoContactWithStatics) {
  LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0],
     "components": [{"BoxCollider": {"size": [40, 1, 40]}}, {"ContactRecorder": {"label": "floor"}}]},
    {"name": "Pusher", "position": [0, 0.5, -2],
     "components": [{"RigidBody": {"isKinematic": true}}, {"BoxCollider": {"size": [1, 0.9, 1]}},
                    {"ContactRecorder": {"label": "pusher"}}]},
    {"name": "Ball", "position": [0, 0.5, 0],
     "components": [{"RigidBody": {}}, {"SphereCollider": {"radius": 0.5}}]}
  ]})");
  RigidBody& pusher = Get<RigidBody>("/Pusher");
  for (int i = 0; i < 100; ++i) {
    // The target is built from the position reached in the last step, so moves add up only with a
    // step between them; two calls in a row would ask for the same place. The hundred moves cover
    // 5 m, from z = -2 to 3.
    pusher.MovePosition(pusher.Position() + Vec3(0, 0, 0.05f));
    StepPhysics();
  }
  EXPECT_GT(Object("/Ball").GetTransform().Position().z, 2.9f) << "pushed along";
  // Being pushed along must count as one contact, not as a new begin each time the pusher
  // advances.
  EXPECT_EQ(Get<ContactRecorder>("/Pusher").Count(Kind::Begin, "Ball"), 1);
  EXPECT_EQ(Get<ContactRecorder>("/Pusher").Count(Kind::Begin, "Floor"), 0);
}

}  // namespace
}  // namespace salto::test
