#pragma once
// The joints a skinned body mesh is bound to: names, parents and bind placements, in the
// joint order of the Skeleton component (bone i of a body mesh is joint i of the skeleton
// it is drawn with). Taken from a live Skeleton or read from a skeleton prefab, so body
// meshes can be built as assets, before any scene exists.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/io/SceneDefinition.h"
#include "engine/math/Math.h"

namespace salto {

class Skeleton;

struct BodySkeleton {
  std::vector<std::string> names;
  std::vector<int> parents;     ///< -1 for the root joint
  std::vector<Mat4> bindModel;  ///< bind placement relative to the skeleton's object

  std::size_t Count() const { return names.size(); }
  /// Index of the first joint with that name, or -1.
  int Find(std::string_view name) const;
  /// The joint's bind position relative to the skeleton's object.
  Vec3 Position(std::size_t joint) const { return Vec3(bindModel[joint][3]); }
  /// The joint's bind rotation relative to the skeleton's object.
  Quat Rotation(std::size_t joint) const;

  /// The bind pose of a live skeleton.
  static BodySkeleton FromSkeleton(const Skeleton& skeleton);
  /// The bind pose of a skeleton prefab: the root object carries a Skeleton whose
  /// `_rootJoint` names the top joint; its placement in the file is the bind pose. Errors
  /// name `file` and the place.
  static Result<BodySkeleton> FromPrefab(const ObjectDefinition& prefab, const std::string& file);
};

}  // namespace salto
