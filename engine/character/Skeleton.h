#pragma once
// A character's skeleton: the joint transforms below a root joint, known by name and by
// index, and the bind pose they had when the skeleton was created.
//
// The joints are the root joint and every object below it, in depth-first order
// (parents before children, children in sibling order); a joint's index is its place in
// that order and stays fixed for the skeleton's life, so skinning can refer to joints by
// index. The list is taken once, on creation: objects added below a joint later (a
// carried prop, an effect) are not joints. Joint names should be unique; when two joints
// share a name, lookups by name find the first.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/character/HumanoidJoint.h"
#include "engine/character/JointPose.h"
#include "engine/scene/SceneObject.h"

namespace salto {

class Skeleton final : public Component {
  SALTO_COMPONENT(Skeleton)

 public:
  /// Editor field: `_rootJoint`, a path to the top joint (the hips of a humanoid).
  static void Reflect(FieldBuilder<Component>& f);

  /// Takes the joint list and captures the bind pose.
  void OnCreate() override;

  /// Number of joints (0 when the root joint is unset or gone).
  std::size_t JointCount() const {
    EnsureJoints();
    return _joints.size();
  }
  /// The transform of joint `index` (< JointCount()); a checked error when its object has
  /// been destroyed.
  Transform& Joint(std::size_t index) const;
  /// The transform of joint `index`, or nullptr when its object has been destroyed.
  Transform* TryJoint(std::size_t index) const {
    EnsureJoints();
    SALTO_ASSERT(index < _joints.size(), "joint index out of range");
    return _joints[index].transform.Get();
  }
  /// The object name of joint `index`.
  const std::string& JointName(std::size_t index) const;
  /// Index of the joint's parent joint, -1 for the root joint.
  int ParentIndex(std::size_t index) const {
    EnsureJoints();
    SALTO_ASSERT(index < _joints.size(), "joint index out of range");
    return _joints[index].parent;
  }
  /// Index of the first joint with that name, or -1.
  int FindJoint(std::string_view name) const;
  int FindJoint(HumanoidJoint joint) const { return FindJoint(HumanoidJointName(joint)); }
  /// The transform of the named joint, or nullptr.
  Transform* FindJointTransform(std::string_view name) const;

  /// Local placement of joint `index` in the bind pose.
  const JointPose& BindPose(std::size_t index) const;
  /// Placement of joint `index` relative to the skeleton's own object in the bind pose
  /// (for skinning: its inverse takes the body mesh into the joint's space).
  const Mat4& BindModelMatrix(std::size_t index) const;
  /// Makes the joints' current local placements the bind pose.
  void CaptureBindPose();
  /// Puts every joint back into its bind pose.
  void RestoreBindPose();

  /// Compares the joints with the humanoid layout (HumanoidJoint.h): one line per
  /// humanoid joint that is missing or hangs from the wrong parent; empty when the
  /// skeleton is a complete humanoid.
  std::vector<std::string> CheckHumanoid() const;

 private:
  // The count, the joints and their parents are read per joint per frame: inline, with
  // the list taken out of line the first time.
  void EnsureJoints() const {
    if (!_built) BuildJoints();
  }
  void BuildJoints() const;

  Handle<Transform> _rootJoint;  ///< editor field: the top joint (the hips of a humanoid)

  struct JointEntry {
    Handle<Transform> transform;
    std::string name;
    int parent = -1;
    JointPose bind;
    Mat4 bindModel{1.0f};
  };
  // Filled on first need (OnCreate, or an earlier query by a component created before it).
  mutable std::vector<JointEntry> _joints;
  mutable bool _built = false;
};

}  // namespace salto
