// Trigger volumes: the enter / stay / exit sequence, which movers raise it, and pairs
// that vanish silently when a side leaves the world.

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/Approx.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

using Kind = ContactRecorder::Kind;

// A 1 m deep gate at z 4.5…5.5 and a player-sized capsule (radius 0.25) at the origin.
constexpr const char* kGateScene = R"({"objects": [
  {"name": "Gate", "position": [0, 1, 5],
   "components": [{"BoxCollider": {"isTrigger": true, "size": [4, 4, 1]}}, {"ContactRecorder": {"label": "gate"}}]},
  {"name": "Player", "position": [0, 1, 0],
   "components": [{"RigidBody": {"isKinematic": true}}, {"CapsuleCollider": {"height": 2, "radius": 0.25}},
                  {"ContactRecorder": {"label": "player"}}]}
]})";

// Moves objects in and out of trigger volumes and checks the log that ContactRecorder components
// keep. Each test first changes something (a MovePosition target, a transform, an enabled or
// active flag), then runs physics steps, and reads the recorders last, because a change is
// expected to show in the contacts of the step after it. Counts add up over a whole test, so an
// expected number includes earlier enters and stays. In the gate scene the expected steps follow
// from z alone: the walking player stays well within the gate's 4 m width and height.
class TriggerTest : public PhysicsFixture {
 protected:
  // gtest builds a new fixture for each test, so each one starts from a fresh scene with the
  // player back at z = 0.
  TriggerTest() { LoadScene(kGateScene); }

  RigidBody& Player() { return Get<RigidBody>("/Player"); }
  ContactRecorder& Gate() { return Get<ContactRecorder>("/Gate"); }

  /// Moves the player 0.1 m along +z per step (5 m/s) for `steps` steps.
  void Walk(int steps) {
    for (int i = 0; i < steps; ++i) {
      // The target builds on the position the previous step reached, so there must be exactly one
      // move per step. After n steps from the start z is 0.1·n, which keeps every sampled position
      // 0.05 m away from the limits 4.25 and 5.75 and stops float rounding from shifting a contact
      // by a step.
      Player().MovePosition(Player().Position() + Vec3(0, 0, 0.1f));
      StepPhysics();
    }
  }
};

TEST_F(TriggerTest, KinematicCapsuleWalkingThroughGivesEnterStaysExit) {
  Walk(70);
  // Overlapping while 4.25 < z < 5.75: steps 43…57 (z = 4.3 … 5.7).
  for (const ContactRecorder* side : {&Gate(), &Get<ContactRecorder>("/Player")}) {
    const auto& entries = side->Entries();
    // One enter at step 43, 14 stays at steps 44…57 and one exit at step 58 make 16. It is an
    // ASSERT because front() and back() below need a non-empty list.
    ASSERT_EQ(entries.size(), 16u) << side->label;
    EXPECT_EQ(entries.front().kind, Kind::Enter);
    EXPECT_EQ(entries.front().step, 43u);
    // Skips the enter at index 0 and the exit at index 15. Index 1 must be step 44 and index 14
    // step 57, so a missing or doubled stay shows up as a wrong step number.
    for (std::size_t i = 1; i + 1 < entries.size(); ++i) {
      EXPECT_EQ(entries[i].kind, Kind::Stay);
      EXPECT_EQ(entries[i].step, 43u + i) << "one stay per step";
    }
    EXPECT_EQ(entries.back().kind, Kind::Exit);
    EXPECT_EQ(entries.back().step, 58u);
  }
  EXPECT_EQ(Gate().Entries().front().other, "Player");
  EXPECT_EQ(Get<ContactRecorder>("/Player").Entries().front().other, "Gate");
}

TEST_F(TriggerTest, ContactsReachHandlersBeforeThatFramesUpdate) {
  // Stops one step short: at z = 4.2 the capsule's front is at 4.45, 0.05 m before the gate's face
  // at 4.5. The next 0.1 m brings it inside.
  Walk(42);
  EXPECT_EQ(Gate().Count(Kind::Enter), 0);
  Player().MovePosition(Player().Position() + Vec3(0, 0, 0.1f));
  StepFrames(1);  // the same frame that ran the step has delivered its contacts
  EXPECT_EQ(Gate().Count(Kind::Enter), 1);
}

TEST_F(TriggerTest, DisablingInsideGivesNoExitAndEnablingGivesANewEnter) {
  // Ends at z = 4.5, inside the gate: the enter came at step 43, stays at steps 44 and 45. These
  // are the two stays expected below, so none may be added while the capsule is disabled.
  Walk(45);
  ASSERT_EQ(Gate().Count(Kind::Enter), 1);
  auto& capsule = Get<CapsuleCollider>("/Player");
  capsule.SetEnabled(false);
  StepPhysics(3);
  EXPECT_EQ(Gate().Count(Kind::Exit), 0);
  EXPECT_EQ(Gate().Count(Kind::Stay), 2) << "stays stop with the disabled collider";
  capsule.SetEnabled(true);
  StepPhysics();
  // The first enter plus the new one. The pair was forgotten when the capsule was disabled, so an
  // overlap that never ended in space still starts again as an enter.
  EXPECT_EQ(Gate().Count(Kind::Enter), 2);
  EXPECT_EQ(Gate().Count(Kind::Exit), 0);
}

TEST_F(TriggerTest, SwitchingTheTriggerOffInsideGivesNoExit) {
  Walk(45);
  Get<BoxCollider>("/Gate").SetEnabled(false);
  // Carries the player from z = 4.5 to 6.5, beyond the 5.75 at which a live pair would have raised
  // its exit, so the zero counts on both sides are not just a matter of stopping too early.
  Walk(20);
  EXPECT_EQ(Gate().Count(Kind::Enter), 1);
  EXPECT_EQ(Gate().Count(Kind::Exit), 0);
  EXPECT_EQ(Get<ContactRecorder>("/Player").Count(Kind::Exit), 0);
}

TEST_F(TriggerTest, DeactivatingOrDestroyingTheObjectGivesNoExit) {
  Walk(45);
  Object("/Player").SetActive(false);
  // Deactivating the whole object must act on the pair like disabling its collider: it ends
  // without an exit.
  StepPhysics(2);
  EXPECT_EQ(Gate().Count(Kind::Exit), 0);
  Object("/Player").SetActive(true);
  StepPhysics();
  EXPECT_EQ(Gate().Count(Kind::Enter), 2) << "back inside: a new enter";

  // From here on the checks go through the gate's recorder, since the player's own goes away with
  // its object.
  SceneObject::Destroy(&Object("/Player"));
  StepPhysics(3);
  EXPECT_EQ(Gate().Count(Kind::Exit), 0);
  EXPECT_EQ(Find("/Player"), nullptr);
}

TEST_F(TriggerTest, TeleportingThroughTheTransformCountsLikeAMove) {
  // Goes from z = 0 to the gate's centre in a single step, without MovePosition. The second jump,
  // to z = 20, ends far beyond the gate and must raise the exit.
  Object("/Player").GetTransform().SetPosition(Vec3(0, 1, 5));
  StepPhysics();
  EXPECT_EQ(Gate().Count(Kind::Enter), 1);
  Object("/Player").GetTransform().SetPosition(Vec3(0, 1, 20));
  StepPhysics();
  EXPECT_EQ(Gate().Count(Kind::Exit), 1);
}

TEST_F(TriggerTest, AStaticTriggerFollowsItsTransform) {
  StepPhysics();
  // The gate has no RigidBody, so its collider has to pick up the new transform by itself. One
  // metre deep, it now spans z = -0.2…0.8 and overlaps the capsule's -0.25…0.25.
  Object("/Gate").GetTransform().SetPosition(Vec3(0, 1, 0.3f));  // onto the standing player
  StepPhysics();
  EXPECT_EQ(Gate().Count(Kind::Enter), 1);
  // The exit depends on the scale as well as the move: at z = 0.6 an unscaled gate would span
  // 0.1…1.1 and still overlap the capsule.
  Object("/Gate").GetTransform().SetLocalScale(Vec3(1, 1, 0.1f));  // 10 cm deep now
  Object("/Gate").GetTransform().SetPosition(Vec3(0, 1, 0.6f));    // 0.55…0.65: clear of the capsule's -0.25…0.25
  StepPhysics();
  EXPECT_EQ(Gate().Count(Kind::Exit), 1) << "scaled and moved";
}

// Which movers raise trigger contacts with which volumes.
struct PairCase {
  const char* name;
  // A comma-separated list of component objects without the enclosing brackets, since the test
  // pastes it into a larger JSON array.
  const char* mover;   // components of the object that moves into the volume
  const char* volume;  // components of the volume
  // Whether the recorder on the volume's object must see one enter, or none at all.
  bool raises;
};

// Derives from PhysicsFixture and not from TriggerTest, whose constructor would load the gate
// scene; each case here loads its own.
class TriggerPairTest : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairTest, RaisesContactsOnlyWhenOneSideIsABodyAndOneIsSolid) {
  const PairCase& c = GetParam();
  LoadScene(std::string(R"({"objects": [
    {"name": "Volume", "position": [0, 0, 0], "components": [)") +
            c.volume +
            R"(, {"ContactRecorder": {"label": "volume"}}]},
    {"name": "Mover", "position": [0, 0, 3], "components": [)" +
            c.mover + R"(]}]})");
  // Keeps the dynamic mover from falling, so that all cases differ in their components and not in
  // their paths.
  World().SetGravity(Vec3(0.0f));
  StepPhysics();
  // The sphere of radius 0.5 now spans z = -0.3…0.7 and so surrounds the volume's origin. The step
  // before ran with the two apart, which makes this move the start of the overlap.
  Object("/Mover").GetTransform().SetPosition(Vec3(0, 0, 0.2f));
  StepPhysics(3);
  // Three steps ran inside the volume, so a count of 1 also shows that the enter is not repeated.
  EXPECT_EQ(Get<ContactRecorder>("/Volume").Count(Kind::Enter), c.raises ? 1 : 0) << c.name;
}

// The two cases that raise nothing each break one half of the rule: the first has a solid but no
// RigidBody on either side, the second has a body but triggers on both sides. The third case shows
// that the trigger may be the moving side, with the contact still reaching the solid's recorder.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPairTest,
    ::testing::Values(
        PairCase{"dynamic body into static trigger", R"({"RigidBody": {}}, {"SphereCollider": {"radius": 0.5}})",
                 R"({"BoxCollider": {"isTrigger": true}})", true},
        PairCase{"kinematic body into static trigger",
                 R"({"RigidBody": {"isKinematic": true}}, {"SphereCollider": {"radius": 0.5}})",
                 R"({"BoxCollider": {"isTrigger": true}})", true},
        PairCase{"moving trigger on a kinematic body over a static solid",
                 R"({"RigidBody": {"isKinematic": true}}, {"SphereCollider": {"radius": 0.5, "isTrigger": true}})",
                 R"({"BoxCollider": {}})", true},
        PairCase{"static solid moved into a static trigger", R"({"SphereCollider": {"radius": 0.5}})",
                 R"({"BoxCollider": {"isTrigger": true}})", false},
        PairCase{"trigger on a body into a static trigger",
                 R"({"RigidBody": {"isKinematic": true}}, {"SphereCollider": {"radius": 0.5, "isTrigger": true}})",
                 R"({"BoxCollider": {"isTrigger": true}})", false}),
    CaseName<PairCase>);

// A body of two colliders (a shin and its foot) walking through the gate at 5 m/s: each
// collider enters and leaves when its own shape does, also while it only crosses a face.
TEST_F(PhysicsFixture, EachColliderOfABodyEntersAndLeavesWithItsOwnShape) {
  LoadScene(R"({"objects": [
    {"name": "Gate", "position": [0, 1, 5], "components": [{"BoxCollider": {"isTrigger": true, "size": [4, 4, 1]}}]},
    {"name": "Leg", "position": [0, 1, 0.05], "components": [{"RigidBody": {"isKinematic": true}}],
     "children": [
       {"name": "Shin", "components": [{"CapsuleCollider": {"height": 0.6, "radius": 0.1}},
                                       {"ContactRecorder": {"label": "shin"}}]},
       {"name": "Foot", "position": [0, -0.35, 0.3],
        "components": [{"BoxCollider": {"size": [0.2, 0.1, 0.4]}}, {"ContactRecorder": {"label": "foot"}}]}]}
  ]})");
  RigidBody& leg = Get<RigidBody>("/Leg");
  // Recorded steps are compared relative to this count, so the result doesn't depend on steps run
  // earlier.
  const std::uint64_t start = World().StepCount();
  for (int i = 0; i < 70; ++i) {
    leg.MovePosition(leg.Position() + Vec3(0, 0, 0.1f));
    StepPhysics();
  }
  // After step n the leg is at z = 0.05 + 0.1·n. The shin (z ± 0.1) overlaps the gate
  // (4.5…5.5) for z in 4.4…5.6: steps 44…55; the foot (z + 0.1 … z + 0.5) for z in
  // 4.0…5.4: steps 40…53.
  struct Expected {
    const char* path;
    // Counted from `start`. `exit` is the first step without overlap: the shin last overlaps at
    // step 55 (z = 5.55) and leaves at 56 (z = 5.65).
    std::uint64_t enter, exit;
  };
  for (const Expected& e : {Expected{"/Leg/Shin", 44, 56}, Expected{"/Leg/Foot", 40, 54}}) {
    const auto& entries = Get<ContactRecorder>(e.path).Entries();
    // Enter, stays and exit take one entry per step: 56 - 44 + 1 = 13 for the shin and 54 - 40 + 1
    // = 15 for the foot. Contacts of the other collider leaking into a recorder would raise the
    // number.
    ASSERT_EQ(entries.size(), e.exit - e.enter + 1) << e.path;
    EXPECT_EQ(entries.front().kind, Kind::Enter) << e.path;
    EXPECT_EQ(entries.front().step - start, e.enter) << e.path;
    EXPECT_EQ(entries.back().kind, Kind::Exit) << e.path;
    EXPECT_EQ(entries.back().step - start, e.exit) << e.path;
  }
}

TEST_F(PhysicsFixture, ContactsOfAChildColliderReachItsObjectAndTheBodysObject) {
  LoadScene(R"({"objects": [
    {"name": "Zone", "position": [0, 0, 0],
     "components": [{"BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}}]},
    {"name": "Ragdoll", "position": [0, 0, 5],
     "components": [{"RigidBody": {"isKinematic": true}}, {"ContactRecorder": {"label": "root"}}],
     "children": [{"name": "Hand", "position": [0, 0, -1],
                   "components": [{"BoxCollider": {"size": [0.2, 0.2, 0.2]}}, {"ContactRecorder": {"label": "hand"}}]}]}
  ]})");
  // Starts with the two apart: the hand's world z is 5 - 1 = 4, while the zone ends at z = 1.
  StepPhysics();
  Object("/Ragdoll").GetTransform().SetPosition(Vec3(0, 0, 1.5f));  // the hand is now at z 0.5
  StepPhysics();
  EXPECT_EQ(Get<ContactRecorder>("/Ragdoll/Hand").Count(Kind::Enter, "Zone"), 1);
  // The root has no collider of its own, so this enter can come only from the hand's collider,
  // passed on to the object that holds the body.
  EXPECT_EQ(Get<ContactRecorder>("/Ragdoll").Count(Kind::Enter, "Zone"), 1);
  EXPECT_EQ(Get<BoxCollider>("/Ragdoll/Hand").AttachedRigidBody(), &Get<RigidBody>("/Ragdoll"));
}

}  // namespace
}  // namespace salto::test
