// Handlers that change the world while contacts are handed out: later deliveries of the
// same step see the change, nothing dangles, and the next steps carry on.

#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

using Lines = std::vector<std::string>;

// Two trigger volumes in the same place; the player is put inside both at once, so one
// step delivers A's pair first, then B's.
constexpr const char* kScene = R"({"objects": [
  {"name": "A", "position": [0, 0, 5],
   "components": [{"BoxCollider": {"isTrigger": true, "size": [4, 4, 1]}}, {"ContactRecorder": {"label": "A"}}]},
  {"name": "B", "position": [0, 0, 5],
   "components": [{"BoxCollider": {"isTrigger": true, "size": [4, 4, 1]}}, {"ContactRecorder": {"label": "B"}}]},
  {"name": "Player", "position": [0, 0, 0],
   "components": [{"RigidBody": {"isKinematic": true}}, {"CapsuleCollider": {"height": 2, "radius": 0.25}},
                  {"ContactRecorder": {"label": "player"}}]}
]})";

// The action runs inside a delivery, so `step` shows which of the remaining lines it still
// cancels, and `next` what becomes of the pairs afterwards. Both are compared in order.
struct DeliveryCase {
  const char* name;
  std::function<void(SceneObject& player, SceneObject& b)> action;  // run in A's first enter
  Lines step;                                                       // what the step of the enter delivers
  Lines next;                                                       // what the step after it delivers
};

// Each pair is told to the trigger's side first and then to the player's. An action in A's enter
// therefore runs with three of these four lines still to come.
const Lines kEnters = {"A enter Player", "player enter A", "B enter Player", "player enter B"};
const Lines kStays = {"A stay Player", "player stay A", "B stay Player", "player stay B"};

class ContactDeliveryTest : public PhysicsFixture, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(ContactDeliveryTest, LaterDeliveriesSeeWhatAHandlerChanged) {
  const DeliveryCase& c = GetParam();
  LoadScene(kScene);
  // Without gravity the player stays inside the volumes even in the case that makes it dynamic;
  // falling would add exits that have nothing to do with the action.
  World().SetGravity(Vec3(0.0f));
  // The player starts at z = 0, outside the volumes, which span 4.5 to 5.5. This step settles that
  // state, so the later move produces enters.
  StepPhysics();
  SceneObject& player = Object("/Player");
  SceneObject& b = Object("/B");
  bool done = false;
  // The action runs once, even if A is entered again. That also keeps `player` from being used
  // after the case that destroys it. The handler holds references to locals, so it must not fire
  // after this function returns.
  Get<ContactRecorder>("/A").onEnter = [&](ContactRecorder&, Collider&) {
    if (!done) c.action(player, b);
    done = true;
  };
  player.GetTransform().SetPosition(Vec3(0, 0, 5));
  StepPhysics();
  EXPECT_EQ(ContactRecorder::Lines(), c.step) << c.name;
  // The journal is shared by all the recorders, so it is emptied to leave the next step's lines
  // alone in it.
  ContactRecorder::Journal().clear();
  StepPhysics();
  EXPECT_EQ(ContactRecorder::Lines(), c.next) << c.name;
  ContactRecorder::Journal().clear();
  StepPhysics(3);  // the world carries on
  // One step before the move, one with the enters, one after and three more make 6; a step
  // abandoned because of the handler's change would show here.
  EXPECT_EQ(World().StepCount(), 6u);
}

// Disabling or deactivating acts at once: the remaining lines of that pair are dropped, and no
// exit follows. Destroy, MovePosition, SetKinematic and disabling the body let all four enters
// through and show in the next step. A destroyed player then gives no lines, a moved one gives
// exits, and a switch to dynamic keeps the pairs, so stays follow rather than an exit and a new
// enter.
INSTANTIATE_TEST_SUITE_P(
    Actions, ContactDeliveryTest,
    ::testing::Values(
        DeliveryCase{"nothing", [](SceneObject&, SceneObject&) {}, kEnters, kStays},
        DeliveryCase{"disable the player's capsule",
                     [](SceneObject& p, SceneObject&) { p.GetComponent<CapsuleCollider>()->SetEnabled(false); },
                     {"A enter Player"},
                     {}},
        DeliveryCase{
            "deactivate the player", [](SceneObject& p, SceneObject&) { p.SetActive(false); }, {"A enter Player"}, {}},
        DeliveryCase{"destroy the player", [](SceneObject& p, SceneObject&) { SceneObject::Destroy(&p); }, kEnters, {}},
        DeliveryCase{"disable the other trigger",
                     [](SceneObject&, SceneObject& b) { b.GetComponent<BoxCollider>()->SetEnabled(false); },
                     {"A enter Player", "player enter A"},
                     {"A stay Player", "player stay A"}},
        DeliveryCase{"make the player dynamic",
                     [](SceneObject& p, SceneObject&) { p.GetComponent<RigidBody>()->SetKinematic(false); }, kEnters,
                     kStays},
        DeliveryCase{"move the player away",
                     [](SceneObject& p, SceneObject&) { p.GetComponent<RigidBody>()->MovePosition(Vec3(0, 0, 50)); },
                     kEnters,
                     {"A exit Player", "player exit A", "B exit Player", "player exit B"}},
        DeliveryCase{"take the player's body away",
                     [](SceneObject& p, SceneObject&) { p.GetComponent<RigidBody>()->SetEnabled(false); },
                     kEnters,
                     // The capsule is static now, and two statics raise no contacts: the pairs end.
                     {"A exit Player", "player exit A", "B exit Player", "player exit B"}}),
    CaseName<DeliveryCase>);

TEST_F(PhysicsFixture, AHandlerThatAddsBodiesAndCollidersDuringDeliveryIsSafe) {
  LoadScene(kScene);
  World().SetGravity(Vec3(0.0f));
  StepPhysics();
  int spawned = 0;
  Get<ContactRecorder>("/A").onEnter = [&](ContactRecorder& self, Collider& other) {
    // The new box appears inside A's own volume and enters it too, which calls this handler again.
    // Without the name check, each extra would create another.
    if (other.GetSceneObject().Name() != "Player") return;
    SceneObject* extra = self.GetSceneObject().CreateChild("Extra");
    // A has no body, and two statics raise no contacts. The child needs a body of its own for its
    // enter into A to be reported.
    extra->AddComponent<RigidBody>();
    extra->AddComponent<BoxCollider>();
    ++spawned;
  };
  Object("/Player").GetTransform().SetPosition(Vec3(0, 0, 5));
  // The first step delivers the player's enter and creates the child; the others give the child
  // time to join and be reported by A.
  StepPhysics(5);
  EXPECT_EQ(spawned, 1);
  EXPECT_TRUE(Object("/A/Extra").GetComponent<RigidBody>()->IsInWorld());
  EXPECT_EQ(Get<ContactRecorder>("/A").Count(ContactRecorder::Kind::Enter, "Extra"), 1) << "it joined the world";
}

}  // namespace
}  // namespace salto::test
