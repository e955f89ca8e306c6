#include "engine/character/RagdollBuilder.h"

#include <cmath>

#include "engine/io/SceneBuilder.h"
#include "engine/io/SceneParser.h"

namespace salto {
namespace {

using J = HumanoidJoint;

/// Numbers in described files: four decimals (a tenth of a millimetre) are plenty.
double Round(float value) { return std::round(static_cast<double>(value) * 1e4) / 1e4 + 0.0; }
Json Array(const Vec3& v) { return Json::array({Round(v.x), Round(v.y), Round(v.z)}); }

/// A joint's placement relative to the skeleton's object in the bind pose.
Vec3 BindPoint(const Skeleton& skeleton, J joint) {
  const int index = skeleton.FindJoint(joint);
  return Vec3(skeleton.BindModelMatrix(static_cast<std::size_t>(index))[3]);
}

/// The path of a joint below the skeleton's object ("Hips/Spine/Chest").
std::string JointPath(const Skeleton& skeleton, std::size_t joint) {
  std::string path = skeleton.JointName(joint);
  for (int p = skeleton.ParentIndex(joint); p >= 0; p = skeleton.ParentIndex(static_cast<std::size_t>(p))) {
    path = skeleton.JointName(static_cast<std::size_t>(p)) + "/" + path;
  }
  return path;
}

RagdollCollider Capsule(float radius, float height, const Vec3& center) {
  RagdollCollider c;
  c.shape = LimbShape::Capsule;
  c.radius = radius;
  c.height = height;
  c.center = center;
  return c;
}

RagdollCollider Box(const Vec3& size, const Vec3& center) {
  RagdollCollider c;
  c.shape = LimbShape::Box;
  c.size = size;
  c.center = center;
  return c;
}

RagdollLimb Cone(J joint, J parent, float swing1, float swing2, float twist, const Vec3& axis, const Vec3& buildTurn) {
  RagdollLimb limb;
  limb.joint = std::string(HumanoidJointName(joint));
  limb.parent = std::string(HumanoidJointName(parent));
  limb.kind = JointKind::ConeTwist;
  limb.axis = axis;
  limb.swingAxis = Vec3(0.0f, 0.0f, 1.0f);
  limb.swingLimit1 = swing1;
  limb.swingLimit2 = swing2;
  limb.twistLimit = twist;
  limb.buildTurn = buildTurn;
  return limb;
}

RagdollLimb Hinge(J joint, J parent, float lower, float upper) {
  RagdollLimb limb;
  limb.joint = std::string(HumanoidJointName(joint));
  limb.parent = std::string(HumanoidJointName(parent));
  limb.kind = JointKind::Hinge;
  limb.axis = Vec3(1.0f, 0.0f, 0.0f);
  limb.swingAxis = Vec3(0.0f, 0.0f, 1.0f);
  limb.lowerLimit = lower;
  limb.upperLimit = upper;
  return limb;
}

}  // namespace

float RagdollSettings::TotalMass() const {
  float total = 0.0f;
  for (const RagdollLimb& limb : limbs) total += limb.mass;
  return total;
}

const RagdollLimb* RagdollSettings::Find(std::string_view joint) const {
  for (const RagdollLimb& limb : limbs) {
    if (limb.joint == joint) return &limb;
  }
  return nullptr;
}

Result<RagdollSettings> RagdollBuilder::Humanoid(const Skeleton& skeleton, float totalMass) {
  if (const std::vector<std::string> problems = skeleton.CheckHumanoid(); !problems.empty()) {
    return Error{skeleton.GetSceneObject().Path(), "", "not a humanoid skeleton: " + problems.front()};
  }
  if (!(totalMass > 0.0f) || !std::isfinite(totalMass)) {
    return Error{skeleton.GetSceneObject().Path(), "", "a ragdoll's mass must be positive"};
  }
  // Measures of the bind pose (the girl: hips 0.9 m, shoulders 1.33 m, head 1.46 m).
  const Vec3 hips = BindPoint(skeleton, J::Hips);
  const Vec3 spine = BindPoint(skeleton, J::Spine);
  const Vec3 chest = BindPoint(skeleton, J::Chest);
  const Vec3 neck = BindPoint(skeleton, J::Neck);
  const Vec3 head = BindPoint(skeleton, J::Head);
  const Vec3 shoulder = BindPoint(skeleton, J::RightUpperArm);
  const Vec3 elbow = BindPoint(skeleton, J::RightLowerArm);
  const Vec3 wrist = BindPoint(skeleton, J::RightHand);
  const Vec3 hip = BindPoint(skeleton, J::RightUpperLeg);
  const Vec3 knee = BindPoint(skeleton, J::RightLowerLeg);
  const Vec3 ankle = BindPoint(skeleton, J::RightFoot);
  const Vec3 toes = BindPoint(skeleton, J::RightToes);
  const float neckLength = glm::distance(neck, head);
  const float stature = head.y + 1.4f * neckLength;  // the top of the head
  const float upperArm = glm::distance(shoulder, elbow);
  const float lowerArm = glm::distance(elbow, wrist);
  const float upperLeg = glm::distance(hip, knee);
  const float lowerLeg = glm::distance(knee, ankle);
  const float hipSpread = std::abs(hip.x - hips.x);
  const float shoulderSpread = std::abs(shoulder.x - chest.x);

  // Radii in proportion to the stature; slim enough that limbs which meet no joint do not
  // touch in the bind pose (the hands hang beside the thighs).
  const float upperArmRadius = 0.028f * stature;
  const float lowerArmRadius = 0.021f * stature;
  const float upperLegRadius = 0.036f * stature;
  const float lowerLegRadius = 0.029f * stature;
  const float headRadius = 0.064f * stature;
  const float gap = 0.004f * stature;  // between torso blocks that only meet through a joint

  RagdollSettings s;
  RagdollLimb root;
  root.joint = std::string(HumanoidJointName(J::Hips));
  const float pelvisBottom = hip.y - hips.y - 0.6f * upperLegRadius;
  const float pelvisTop = spine.y - hips.y;
  root.colliders.push_back(
      Box(Vec3(2.0f * hipSpread + 1.2f * upperLegRadius, pelvisTop - pelvisBottom, 0.11f * stature),
          Vec3(0.0f, 0.5f * (pelvisTop + pelvisBottom), 0.0f)));
  s.limbs.push_back(root);

  // Torso: bending forward is +x; each block's range is centred on the middle of what the
  // clips ask (a little forward).
  RagdollLimb spineLimb = Cone(J::Spine, J::Hips, 35.0f, 25.0f, 20.0f, Vec3(0, 1, 0), Vec3(8, 0, 0));
  const float spineLength = chest.y - spine.y;
  spineLimb.colliders.push_back(
      Box(Vec3(0.14f * stature, spineLength - gap, 0.095f * stature), Vec3(0.0f, 0.5f * spineLength, 0.0f)));
  s.limbs.push_back(spineLimb);

  RagdollLimb chestLimb = Cone(J::Chest, J::Spine, 30.0f, 20.0f, 20.0f, Vec3(0, 1, 0), Vec3(6, 0, 0));
  const float chestLength = neck.y - chest.y;
  chestLimb.colliders.push_back(
      Box(Vec3(2.0f * shoulderSpread - 2.0f * upperArmRadius, chestLength - gap, 0.105f * stature),
          Vec3(0.0f, 0.5f * chestLength, 0.0f)));
  s.limbs.push_back(chestLimb);

  // The neck carries the head: from the base of the neck to the top of the head.
  RagdollLimb neckLimb = Cone(J::Neck, J::Chest, 40.0f, 35.0f, 45.0f, Vec3(0, 1, 0), Vec3(0, 0, 0));
  const float headTop = stature - neck.y;
  neckLimb.colliders.push_back(Capsule(headRadius, headTop, Vec3(0.0f, 0.5f * headTop, 0.0f)));
  s.limbs.push_back(neckLimb);

  // Arms hang along -y. The shoulder cone is centred on the arm raised forward and a little
  // out, so that it reaches overhead (the bar, the belly slide) and back behind the body.
  for (const bool left : {true, false}) {
    const float side = left ? -1.0f : 1.0f;
    RagdollLimb upper = Cone(left ? J::LeftUpperArm : J::RightUpperArm, J::Chest, 118.0f, 80.0f, 80.0f, Vec3(0, -1, 0),
                             Vec3(-60.0f, 0.0f, 25.0f * side));
    upper.colliders.push_back(Capsule(upperArmRadius, upperArm, Vec3(0.0f, -0.5f * upperArm, 0.0f)));
    s.limbs.push_back(upper);
    // The elbow bends the forearm forward: -x.
    RagdollLimb lower =
        Hinge(left ? J::LeftLowerArm : J::RightLowerArm, left ? J::LeftUpperArm : J::RightUpperArm, -150.0f, 5.0f);
    const float forearm = lowerArm + 0.1f * lowerArm;  // past the wrist, the hand folded in
    lower.colliders.push_back(Capsule(lowerArmRadius, forearm, Vec3(0.0f, -0.5f * forearm, 0.0f)));
    s.limbs.push_back(lower);
  }

  // Legs: the hip cone is centred on the thigh raised 50° forward (from straight back to the
  // tucked ball); the knee bends the shin backward: +x. The foot is a box on the shin.
  for (const bool left : {true, false}) {
    RagdollLimb upper = Cone(left ? J::LeftUpperLeg : J::RightUpperLeg, J::Hips, 88.0f, 40.0f, 30.0f, Vec3(0, -1, 0),
                             Vec3(-50.0f, 0.0f, 0.0f));
    upper.colliders.push_back(Capsule(upperLegRadius, upperLeg, Vec3(0.0f, -0.5f * upperLeg, 0.0f)));
    s.limbs.push_back(upper);
    RagdollLimb lower =
        Hinge(left ? J::LeftLowerLeg : J::RightLowerLeg, left ? J::LeftUpperLeg : J::RightUpperLeg, -3.0f, 150.0f);
    lower.colliders.push_back(Capsule(lowerLegRadius, lowerLeg, Vec3(0.0f, -0.5f * lowerLeg, 0.0f)));
    // From the heel to the tip of the toes, resting on the ground under the ankle.
    const Vec3 tip = toes - knee;
    const float footHeight = ankle.y - toes.y;
    const float heel = -0.35f * (toes.z - ankle.z);
    const float footLength = tip.z - heel;
    lower.colliders.push_back(Box(Vec3(2.2f * lowerLegRadius, footHeight, footLength),
                                  Vec3(0.0f, tip.y + 0.5f * footHeight + 0.02f, heel + 0.5f * footLength)));
    s.limbs.push_back(lower);
  }

  // Shares of the body's mass (head with the neck, hands and feet with their lower limbs).
  const auto share = [](std::string_view joint) {
    if (joint == "Hips") return 0.14f;
    if (joint == "Spine") return 0.11f;
    if (joint == "Chest") return 0.19f;
    if (joint == "Neck") return 0.08f;
    if (joint.ends_with("UpperArm")) return 0.028f;
    if (joint.ends_with("LowerArm")) return 0.022f;
    if (joint.ends_with("UpperLeg")) return 0.10f;
    return 0.06f;  // lower legs
  };
  float shares = 0.0f;
  for (const RagdollLimb& limb : s.limbs) shares += share(limb.joint);
  for (RagdollLimb& limb : s.limbs) {
    limb.mass = totalMass * share(limb.joint) / shares;
    if (limb.parent.empty()) continue;
    // Muscles: stiff enough to hold a pose against gravity at full weight.
    limb.spring = 900.0f;
    limb.damper = 30.0f;
  }
  return s;
}

Json RagdollBuilder::Describe(const RagdollSettings& settings, const Skeleton& skeleton, const References* references,
                              const std::string& name) {
  const std::size_t joints = skeleton.JointCount();
  // The build pose, relative to the skeleton's object.
  std::vector<Vec3> positions(joints);
  std::vector<Quat> rotations(joints);
  for (std::size_t j = 0; j < joints; ++j) {
    const JointPose& bind = skeleton.BindPose(j);
    Quat local = bind.rotation;
    if (const RagdollLimb* limb = settings.Find(skeleton.JointName(j))) local = local * math::Euler(limb->buildTurn);
    const int parent = skeleton.ParentIndex(j);
    if (parent < 0) {
      const Mat4& model = skeleton.BindModelMatrix(j);
      positions[j] = Vec3(model[3]);
      rotations[j] = glm::normalize(glm::quat_cast(glm::mat3(model)) * glm::inverse(bind.rotation) * local);
    } else {
      const auto p = static_cast<std::size_t>(parent);
      positions[j] = positions[p] + rotations[p] * bind.position;
      rotations[j] = glm::normalize(rotations[p] * local);
    }
  }

  Json muscles = Json::array();
  Json children = Json::array();
  for (const RagdollLimb& limb : settings.limbs) {
    const int joint = skeleton.FindJoint(limb.joint);
    const auto j = static_cast<std::size_t>(std::max(joint, 0));
    Json muscle = Json::object();
    muscle["body"] = limb.joint;
    muscle["joint"] = limb.parent.empty() ? Json(nullptr) : Json(limb.joint);
    muscle["target"] =
        references != nullptr && joint >= 0 ? Json(references->skeleton + "/" + JointPath(skeleton, j)) : Json(nullptr);
    muscle["name"] = limb.joint;
    muscles.push_back(std::move(muscle));

    Json components = Json::array();
    Json body = Json::object();
    body["mass"] = Round(limb.mass);
    body["angularDrag"] = Round(settings.angularDrag);
    body["maxAngularSpeed"] = Round(settings.maxAngularSpeed);
    body["continuous"] = settings.continuous;
    components.push_back(Json::object({{"RigidBody", body}}));
    for (const RagdollCollider& c : limb.colliders) {
      Json collider = Json::object();
      collider["layer"] = settings.layer;
      collider["center"] = Array(c.center);
      switch (c.shape) {
        case LimbShape::Capsule:
          collider["radius"] = Round(c.radius);
          collider["height"] = Round(c.height);
          collider["direction"] = 1;
          components.push_back(Json::object({{"CapsuleCollider", collider}}));
          break;
        case LimbShape::Box:
          collider["size"] = Array(c.size);
          components.push_back(Json::object({{"BoxCollider", collider}}));
          break;
        case LimbShape::Sphere:
          collider["radius"] = Round(c.radius);
          components.push_back(Json::object({{"SphereCollider", collider}}));
          break;
      }
    }
    if (!limb.parent.empty()) {
      Json jointFields = Json::object();
      jointFields["kind"] = limb.kind == JointKind::Hinge ? "Hinge" : "ConeTwist";
      jointFields["connectedBody"] = "../" + limb.parent + ":RigidBody";
      jointFields["anchor"] = Json::array({0, 0, 0});
      jointFields["axis"] = Array(limb.axis);
      jointFields["swingAxis"] = Array(limb.swingAxis);
      if (limb.kind == JointKind::Hinge) {
        jointFields["lowerLimit"] = Round(limb.lowerLimit);
        jointFields["upperLimit"] = Round(limb.upperLimit);
      } else {
        jointFields["swingLimit1"] = Round(limb.swingLimit1);
        jointFields["swingLimit2"] = Round(limb.swingLimit2);
        jointFields["twistLimit"] = Round(limb.twistLimit);
      }
      jointFields["spring"] = Round(limb.spring);
      jointFields["damper"] = Round(limb.damper);
      components.push_back(Json::object({{"Joint", jointFields}}));
    }
    Json child = Json::object();
    child["name"] = limb.joint;
    child["position"] = Array(joint >= 0 ? positions[j] : Vec3(0.0f));
    child["rotation"] = Array(joint >= 0 ? math::ToEuler(rotations[j]) : Vec3(0.0f));
    child["components"] = std::move(components);
    children.push_back(std::move(child));
  }

  Json fields = Json::object();
  fields["_targetRoot"] = references != nullptr ? Json(references->targetRoot) : Json(nullptr);
  fields["_muscles"] = std::move(muscles);
  Json entry = Json::object();
  entry["name"] = name;
  entry["components"] = Json::array({Json::object({{"ActiveRagdoll", std::move(fields)}})});
  entry["children"] = std::move(children);
  return entry;
}

Result<ActiveRagdoll*> RagdollBuilder::Build(const RagdollSettings& settings, const Skeleton& skeleton,
                                             SceneObject& parent, SceneObject& targetRoot, const std::string& name) {
  for (std::size_t i = 0; i < settings.limbs.size(); ++i) {
    const RagdollLimb& limb = settings.limbs[i];
    if (skeleton.FindJoint(limb.joint) < 0) {
      return Error{skeleton.GetSceneObject().Path(), "limb " + std::to_string(i),
                   "the skeleton has no joint \"" + limb.joint + "\""};
    }
  }
  const std::string origin = "<ragdoll of " + skeleton.GetSceneObject().Path() + ">";
  Result<ObjectDefinition> definition =
      SceneParser::ParseObject(Describe(settings, skeleton, nullptr, name), origin, "");
  if (!definition) return definition.GetError();
  Result<std::unique_ptr<SceneObject>> tree = SceneBuilder::BuildObject(definition.Value(), parent.GetScene());
  if (!tree) return tree.GetError();
  // The rig sits where the skeleton's object is; its limbs were laid out relative to that.
  const Transform& model = skeleton.GetTransform();
  const Mat4 local = glm::inverse(parent.GetTransform().LocalToWorld()) * model.LocalToWorld();
  Transform& rigTransform = tree.Value()->GetTransform();
  rigTransform.SetLocalPosition(Vec3(local[3]));
  rigTransform.SetLocalRotation(glm::inverse(parent.GetTransform().Rotation()) * model.Rotation());

  SceneObject* rig = parent.AdoptChild(std::move(tree.Value()));
  auto* ragdoll = rig->GetComponent<ActiveRagdoll>();
  std::vector<RagdollMuscle> muscles = ragdoll->Muscles();
  for (RagdollMuscle& muscle : muscles) muscle.target = Handle<Transform>(skeleton.FindJointTransform(muscle.name));
  ragdoll->SetMuscles(std::move(muscles));
  ragdoll->SetTargetRoot(&targetRoot);
  return ragdoll;
}

}  // namespace salto
