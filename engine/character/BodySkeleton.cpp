/*
 * Flattens a joint hierarchy, taken from a loaded Skeleton or from a prefab's definition, into
 * parallel arrays of names, parent indices and bind matrices. A joint's index is its position in
 * all three, so they must grow together. FromPrefab first walks to the root joint by path, then
 * visits the tree below it.
 */
#include "engine/character/BodySkeleton.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/character/Skeleton.h"
#include "engine/scene/Component.h"

namespace salto {
namespace {

// Applies scale first, then rotation, then translation.
Mat4 LocalMatrix(const ObjectDefinition& o) {
  Mat4 m = glm::translate(Mat4(1.0f), o.position) * glm::mat4_cast(o.rotation);
  return glm::scale(m, o.scale);
}

}  // namespace

// The first joint of that name wins; -1 means there is none.
int BodySkeleton::Find(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// Scale inherited in the bind matrix stretches the basis columns, so each is normalized before the
// conversion, which expects a pure rotation.
Quat BodySkeleton::Rotation(std::size_t joint) const {
  glm::mat3 basis(bindModel[joint]);
  for (int c = 0; c < 3; ++c) basis[c] = glm::normalize(basis[c]);
  return glm::normalize(glm::quat_cast(basis));
}

BodySkeleton BodySkeleton::FromSkeleton(const Skeleton& skeleton) {
  BodySkeleton out;
  for (std::size_t j = 0; j < skeleton.JointCount(); ++j) {
    out.names.push_back(skeleton.JointName(j));
    out.parents.push_back(skeleton.ParentIndex(j));
    out.bindModel.push_back(skeleton.BindModelMatrix(j));
  }
  return out;
}

Result<BodySkeleton> BodySkeleton::FromPrefab(const ObjectDefinition& prefab, const std::string& file) {
  const ComponentDefinition* skeleton = nullptr;
  for (const ComponentDefinition& c : prefab.components) {
    if (c.type != nullptr && c.type->name == "Skeleton") skeleton = &c;
  }
  if (skeleton == nullptr) return Error{file, prefab.place, "the prefab's root object has no Skeleton"};
  const auto root = skeleton->fields.find("_rootJoint");
  if (root == skeleton->fields.end() || !root->is_string()) {
    return Error{file, skeleton->place, "the Skeleton names no root joint (_rootJoint)"};
  }
  // Follow the root joint's path from the skeleton's object.
  const std::string path = root->get<std::string>();
  const ObjectDefinition* joint = &prefab;
  Mat4 above(1.0f);
  std::size_t start = 0;
  // For "Rig/Hips" the steps are "Rig" and "Hips". Empty steps, as from a doubled or trailing
  // slash, are skipped.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string step = path.substr(start, end - start);
    start = end + 1;
    if (step.empty() || step == ".") continue;
    const ObjectDefinition* next = nullptr;
    for (const ObjectDefinition& child : joint->children) {
      if (child.name == step) {
        next = &child;
        break;
      }
    }
    if (next == nullptr)
      return Error{file, skeleton->place + "/_rootJoint", "no object \"" + path + "\" below the skeleton"};
    // Gathers only the objects strictly between the prefab's root and the root joint: for
    // "Rig/Hips", the matrix of Rig. The joint's own matrix is multiplied in by the walk below.
    if (joint != &prefab) above = above * LocalMatrix(*joint);
    joint = next;
  }
  // Depth first, parents before children, children in file order: the Skeleton's order.
  BodySkeleton out;
  struct Pending {
    const ObjectDefinition* object;
    int parent;
    Mat4 parentModel;
  };
  std::vector<Pending> stack{{joint, -1, above}};
  while (!stack.empty()) {
    // Copied, not referenced, because the pop and the pushes below would invalidate a reference
    // into the stack.
    const Pending next = stack.back();
    stack.pop_back();
    const Mat4 model = next.parentModel * LocalMatrix(*next.object);
    const int index = static_cast<int>(out.names.size());
    out.names.push_back(next.object->name);
    out.parents.push_back(next.parent);
    out.bindModel.push_back(model);
    // Pushed in reverse so the first child is popped first, and its whole subtree is numbered
    // before the next sibling.
    for (auto it = next.object->children.rbegin(); it != next.object->children.rend(); ++it) {
      stack.push_back({&*it, index, model});
    }
  }
  return out;
}

}  // namespace salto
