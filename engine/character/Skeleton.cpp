/*
 * Flattens the objects below the root joint into one array and answers joint queries from it, by
 * index or by name. The walk runs once, on creation or at an earlier query, so components created
 * before the skeleton can already ask for joints. Local bind placements serve to put the pose
 * back, while the matrices relative to the skeleton's object serve skinning. Handles rather than
 * pointers refer to the joints, so an index keeps its meaning after a joint's object is destroyed.
 */
#include "engine/character/Skeleton.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace salto {
namespace {

JointPose LocalPoseOf(const Transform& t) { return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()}; }

}  // namespace

void Skeleton::Reflect(FieldBuilder<Component>& f) { f.Add("_rootJoint", &Skeleton::_rootJoint); }

void Skeleton::OnCreate() { EnsureJoints(); }

void Skeleton::BuildJoints() const {
  // Set before the root is checked, so a missing root warns once and is not looked up again by
  // later queries.
  _built = true;
  _joints.clear();
  Transform* root = _rootJoint.Get();
  if (root == nullptr) {
    LogWarning("Skeleton on {} has no root joint; it has no joints", GetSceneObject().Path());
    return;
  }
  // Depth first, parents before children; an explicit stack keeps deep chains off the call stack.
  struct Pending {
    SceneObject* object;
    int parent;
  };
  // With root A, children B and C, and D below B, the entries come out as A, B, D, C with parents
  // -1, 0, 1, 0.
  std::vector<Pending> stack{{&root->GetSceneObject(), -1}};
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    JointEntry entry;
    entry.transform = Handle<Transform>(&next.object->GetTransform());
    entry.name = next.object->Name();
    entry.parent = next.parent;
    const int index = static_cast<int>(_joints.size());
    _joints.push_back(std::move(entry));
    const auto& children = next.object->Children();
    // Pushed in reverse because the stack pops the last one first; this keeps siblings in their
    // own order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, index});
  }
  // Compares each name with the earlier ones and stops at the first match, so three joints of one
  // name give two warnings.
  for (std::size_t i = 0; i < _joints.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (_joints[j].name == _joints[i].name) {
        LogWarning("Skeleton on {}: two joints are named \"{}\"; lookups by name find the first",
                   GetSceneObject().Path(), _joints[i].name);
        break;
      }
    }
  }
  // Taking out the skeleton's own world placement makes the matrices independent of where the
  // character stands when they are captured.
  const Mat4 toModel = glm::inverse(GetTransform().LocalToWorld());
  for (JointEntry& joint : _joints) {
    const Transform& t = *joint.transform;
    joint.bind = LocalPoseOf(t);
    joint.bindModel = toModel * t.LocalToWorld();
  }
}

Transform& Skeleton::Joint(std::size_t index) const {
  EnsureJoints();
  SALTO_ASSERT(index < _joints.size(), "joint index out of range");
  return *_joints[index].transform;
}

const std::string& Skeleton::JointName(std::size_t index) const {
  EnsureJoints();
  SALTO_ASSERT(index < _joints.size(), "joint index out of range");
  return _joints[index].name;
}

int Skeleton::FindJoint(std::string_view name) const {
  EnsureJoints();
  for (std::size_t i = 0; i < _joints.size(); ++i) {
    if (_joints[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

Transform* Skeleton::FindJointTransform(std::string_view name) const {
  const int index = FindJoint(name);
  // Null covers both an unknown name and a joint whose object is gone.
  return index < 0 ? nullptr : _joints[static_cast<std::size_t>(index)].transform.Get();
}

const JointPose& Skeleton::BindPose(std::size_t index) const {
  EnsureJoints();
  SALTO_ASSERT(index < _joints.size(), "joint index out of range");
  return _joints[index].bind;
}

const Mat4& Skeleton::BindModelMatrix(std::size_t index) const {
  EnsureJoints();
  SALTO_ASSERT(index < _joints.size(), "joint index out of range");
  return _joints[index].bindModel;
}

// Keeps the joint list and its indices; a destroyed joint keeps the bind pose captured earlier.
void Skeleton::CaptureBindPose() {
  EnsureJoints();
  const Mat4 toModel = glm::inverse(GetTransform().LocalToWorld());
  for (JointEntry& joint : _joints) {
    if (const Transform* t = joint.transform.Get()) {
      joint.bind = LocalPoseOf(*t);
      joint.bindModel = toModel * t->LocalToWorld();
    }
  }
}

// Writes local placements, which do not depend on the parent's, so the order of the joints does
// not matter here.
void Skeleton::RestoreBindPose() {
  EnsureJoints();
  for (const JointEntry& joint : _joints) {
    if (Transform* t = joint.transform.Get()) {
      t->SetLocalPosition(joint.bind.position);
      t->SetLocalRotation(joint.bind.rotation);
      t->SetLocalScale(joint.bind.scale);
    }
  }
}

std::vector<std::string> Skeleton::CheckHumanoid() const {
  std::vector<std::string> problems;
  for (HumanoidJoint joint : AllHumanoidJoints()) {
    const std::string_view name = HumanoidJointName(joint);
    const int index = FindJoint(name);
    if (index < 0) {
      problems.push_back(fmt::format("{}: missing", name));
      continue;
    }
    const int parent = ParentIndex(static_cast<std::size_t>(index));
    const std::optional<HumanoidJoint> expected = HumanoidJointParent(joint);
    const std::string_view expectedName = expected ? HumanoidJointName(*expected) : std::string_view("(none: the root joint)");
    // A root is given the same text on both sides, so comparing the strings also covers joints
    // without a parent. An extra joint between two humanoid ones is reported too, since the direct
    // parent is what counts.
    const std::string_view actualName = parent < 0 ? std::string_view("(none: the root joint)")
                                                   : std::string_view(JointName(static_cast<std::size_t>(parent)));
    if (actualName != expectedName) {
      problems.push_back(fmt::format("{}: hangs from {}, expected {}", name, actualName, expectedName));
    }
  }
  return problems;
}

}  // namespace salto
