/*
 * Drives the girl's physics scene for the ragdoll tests and measures how far her rig strays.
 * LoadGirl must run first: it loads the scene, builds the rig and stores, per muscle, the joint
 * point and rotation relative to the parent limb. WorstJointGap and WorstLimitExcess later compare
 * the moving limbs with that stored layout, index by index. Die and ThrowLimbs change weights,
 * velocities and forces, and the test then steps physics itself.
 */
#include "tests/support/character/RagdollFixture.h"

#include <algorithm>

#include "engine/character/CharacterComponents.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Time.h"

namespace salto::test {

// The target pose is computed from the transform's current pose, so successive steps add up. The
// spin is applied about the pivot first and the straight run is added after it, which keeps the
// velocity in world axes. At 0.02 s a spin of 90 degrees per second turns the body 1.8 degrees per
// step.
void Mover::OnPhysicsStep() {
  RigidBody* body = GetComponent<RigidBody>();
  if (body == nullptr) return;
  const float dt = Time::DeltaTime();
  const Transform& t = GetTransform();
  Vec3 position = t.Position();
  Quat rotation = t.Rotation();
  // A zero spin has no direction to serve as the axis, so the turn is skipped.
  if (glm::length(spin) > 0.0f) {
    const Quat turn = math::AngleAxis(glm::length(spin) * dt, spin);
    const Vec3 centre = position + rotation * pivot;
    position = centre + turn * (position - centre);
    // The turn multiplies from the left because the spin is about world axes; normalising stops
    // rounding from building up over many steps.
    rotation = glm::normalize(turn * rotation);
  }
  body->MovePosition(position + velocity * dt);
  body->MoveRotation(rotation);
}

RagdollFixture::RagdollFixture() {
  RegisterCharacterComponents();
  RegisterRenderComponents();
  ComponentRegistry::Register<Mover>();
}

// A failed ASSERT leaves this function only, so the calling test runs on with _rig as it was
// before the call (null at first).
void RagdollFixture::LoadGirl(const Vec3& position, bool floor) {
  // The entry ends in a comma because the girl's entry follows it in the array; without a floor
  // the empty text keeps the JSON valid. The box is 1 m high and centred at y = -0.5, which puts
  // its top at 0.
  const std::string floorEntry = floor ? R"({"name": "Floor", "position": [0, -0.5, 0],
                  "components": [{"BoxCollider": {"size": [40, 1, 400], "layer": "Track"}}]},)"
                                       : "";
  const std::string scene = R"({"objects": [)" + floorEntry + R"(
    {"name": "Girl", "position": [)" +
                            std::to_string(position.x) + "," + std::to_string(position.y) + "," +
                            std::to_string(position.z) + R"(], "children": [
      {"name": "Player", "position": [0, 0.9, 0], "components": [
         {"RigidBody": {"isKinematic": true, "mass": 45, "constraints": "FreezeRotation"}},
         {"CapsuleCollider": {"layer": "Player", "center": [0, -0.1, 0], "radius": 0.25, "height": 1.6}},
         {"Mover": {}}],
       "children": [
         {"prefab": "characters/girl_skeleton.json", "name": "Model", "position": [0, -0.9, 0],
          "components": [{"Animator": {"_controller": "animations/girl.controller.json"}}]}]}]}
  ]})";
  ASSERT_NE(LoadScene(scene), nullptr);
  Result<RagdollSettings> settings = RagdollBuilder::Humanoid(GirlSkeleton());
  ASSERT_TRUE(settings) << settings.GetError().ToString();
  Result<ActiveRagdoll*> rig =
      RagdollBuilder::Build(settings.Value(), GirlSkeleton(), Object("/Girl"), Object(kPlayer));
  ASSERT_TRUE(rig) << rig.GetError().ToString();
  _rig = rig.Value();
  _settings = settings.Value();
  // Both lists run parallel to Muscles(). They are taken before any step moves the new rig, as
  // they define its undisturbed layout.
  _anchorsOnParent.clear();
  _builtRelative.clear();
  for (const RagdollMuscle& muscle : _rig->Muscles()) {
    const Joint* joint = muscle.joint.Get();
    if (joint == nullptr || joint->ConnectedBody() == nullptr) {
      // A muscle without a parent joint still gets an entry, or the later indices would shift.
      _anchorsOnParent.emplace_back(0.0f);
      _builtRelative.push_back(math::Identity());
      continue;
    }
    const Vec3 anchor = joint->GetTransform().TransformPoint(joint->Anchor());
    _anchorsOnParent.push_back(joint->ConnectedBody()->GetTransform().InverseTransformPoint(anchor));
    _builtRelative.push_back(glm::inverse(joint->ConnectedBody()->Rotation()) * muscle.body->Rotation());
  }
}

// An unknown name records a test failure and still returns 0, so the caller carries on with the
// first muscle's index.
std::size_t RagdollFixture::MuscleOf(const std::string& joint) {
  const auto& muscles = _rig->Muscles();
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    if (muscles[i].name == joint) return i;
  }
  ADD_FAILURE() << "the rig has no muscle " << joint;
  return 0;
}

float RagdollFixture::WorstFollowErrorOf(const ActiveRagdoll& rig) {
  float worst = 0.0f;
  const auto& muscles = rig.Muscles();
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    const RigidBody& body = *muscles[i].body;
    const Vec3 position = rig.AnimatedPosition(i);
    const Quat rotation = rig.AnimatedRotation(i);
    // Comparing origins alone would miss a limb that is turned wrongly in place. The centre of
    // mass offset is taken into the body's frame and laid out again with the animated rotation:
    // with a 0.2 m offset, a limb turned 90 degrees across it shows an error of about 0.28 m.
    const Vec3 centre = body.WorldCenterOfMass() - body.Position();
    const Vec3 animatedCentre = position + rotation * (glm::inverse(body.Rotation()) * centre);
    worst = std::max(
        {worst, glm::distance(body.Position(), position), glm::distance(body.WorldCenterOfMass(), animatedCentre)});
  }
  return worst;
}

Vec3 RagdollFixture::DrawnJoint(const std::string& joint) {
  Transform* t = GirlSkeleton().FindJointTransform(joint);
  EXPECT_NE(t, nullptr) << joint;
  return t != nullptr ? t->Position() : Vec3(0.0f);
}

void RagdollFixture::Die() {
  _rig->SetPinWeight(0.3f);
  _rig->SetMuscleWeight(0.3f);
  _rig->SetMappingWeight(0.98f);
  GirlAnimator().SetEnabled(false);
  RigidBody& player = Get<RigidBody>(kPlayer);
  // The body becomes dynamic before its velocities are cleared. The Mover still runs in each step,
  // so its velocity and spin are zeroed too; it then asks for the pose the body already has.
  player.SetKinematic(false);
  player.SetVelocity(Vec3(0.0f));
  player.SetAngularVelocity(Vec3(0.0f));
  PlayerMover().velocity = Vec3(0.0f);
  PlayerMover().spin = Vec3(0.0f);
}

void RagdollFixture::ThrowLimbs(const Vec3& force) {
  for (const RagdollMuscle& muscle : _rig->Muscles()) {
    muscle.body->SetVelocity(Vec3(0.0f));
    muscle.body->AddForce(force, ForceMode::Force);
  }
  Get<RigidBody>(kPlayer).AddForce(Vec3(0.0f, 30.0f, 0.0f), ForceMode::Force);
}

float RagdollFixture::WorstJointGap() {
  float worst = 0.0f;
  const auto& muscles = _rig->Muscles();
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    const Transform& own = muscles[i].body->GetTransform();
    // Checked apart from the gap, because std::max(worst, NaN) returns worst and would hide a
    // broken limb.
    EXPECT_TRUE(math::IsFinite(own.Position()) && math::IsFinite(own.Rotation())) << muscles[i].name;
    const Joint* joint = muscles[i].joint.Get();
    if (joint == nullptr || joint->ConnectedBody() == nullptr) continue;
    const Vec3 onLimb = own.TransformPoint(joint->Anchor());
    const Vec3 onParent = joint->ConnectedBody()->GetTransform().TransformPoint(_anchorsOnParent[i]);
    worst = std::max(worst, glm::distance(onLimb, onParent));
  }
  return worst;
}

float RagdollFixture::WorstLimitExcess(std::string* which) {
  float worst = 0.0f;
  const auto& muscles = _rig->Muscles();
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    const Joint* joint = muscles[i].joint.Get();
    const RagdollLimb* limb = _settings.Find(muscles[i].name);
    if (joint == nullptr || joint->ConnectedBody() == nullptr || limb == nullptr) continue;
    // The turn since the joint was built, in the limb's own frame.
    Quat turn = glm::inverse(_builtRelative[i]) *
                (glm::inverse(joint->ConnectedBody()->Rotation()) * muscles[i].body->Rotation());
    // q and -q are the same rotation. With w negative, a 30 degree hinge turn would read as -330,
    // so the sign is flipped first.
    if (turn.w < 0.0f) turn = -turn;
    float excess = 0.0f;
    if (limb->kind == JointKind::Hinge) {
      const Vec3 axis = glm::normalize(limb->axis);
      const float angle = glm::degrees(2.0f * std::atan2(glm::dot(Vec3(turn.x, turn.y, turn.z), axis), turn.w));
      // Negative while the angle is inside its limits: for -5 to 80 an angle of 90 gives max(-95,
      // 10) = 10.
      excess = std::max(limb->lowerLimit - angle, angle - limb->upperLimit);
    } else {
      // The cone is an ellipse: swingLimit1 toward the swing axis, swingLimit2 across it.
      const Vec3 axis = glm::normalize(limb->axis);
      const Vec3 toward = glm::normalize(limb->swingAxis - axis * glm::dot(limb->swingAxis, axis));
      const Vec3 across = glm::cross(axis, toward);
      const Vec3 swung = turn * axis;
      // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp.
      const float swing = glm::degrees(std::acos(std::clamp(glm::dot(swung, axis), -1.0f, 1.0f)));
      const float direction = std::atan2(glm::dot(swung, across), glm::dot(swung, toward));
      // The limit is the ellipse's radius in the direction of the swing. With a = 40 and b = 20 it
      // is 40 toward the swing axis, 20 across it and about 25.3 halfway between. Twist about the
      // cone's own axis is not measured.
      const float a = limb->swingLimit1, b = limb->swingLimit2;
      const float limit =
          a * b / std::sqrt(std::pow(b * std::cos(direction), 2.0f) + std::pow(a * std::sin(direction), 2.0f));
      excess = swing - limit;
    }
    // With no joint past its limits the result stays 0 and `which` is left untouched.
    if (excess > worst) {
      worst = excess;
      if (which != nullptr) *which = muscles[i].name;
    }
  }
  return worst;
}

}  // namespace salto::test
