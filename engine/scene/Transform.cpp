#include "engine/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/SceneObject.h"

namespace salto {

Transform* Transform::Parent() const {
  SceneObject* parent = GetSceneObject().Parent();
  return parent != nullptr ? &parent->GetTransform() : nullptr;
}

void Transform::SetLocalPosition(const Vec3& position) {
  _localPosition = position;
  MarkWorldDirty();
}

void Transform::SetLocalRotation(const Quat& rotation) {
  _localRotation = glm::normalize(rotation);
  MarkWorldDirty();
}

void Transform::SetLocalScale(const Vec3& scale) {
  _localScale = scale;
  MarkWorldDirty();
}

void Transform::MarkWorldDirty() {
  // A dirty transform's subtree is dirty already (a transform is only brought up to date
  // after its parent, and marking always takes the whole subtree), and its version has
  // moved on since it was last read: a pose written joint by joint walks each subtree once.
  if (_worldDirty) return;
  _worldDirty = true;
  ++_worldVersion;
  for (SceneObject* child : GetSceneObject().Children()) child->GetTransform().MarkWorldDirty();
}

void Transform::ComputeWorld() const {
  // Translation · rotation · scale, built column by column rather than multiplied out:
  // the rotation's columns scaled, the position last (+0 as the product gave it for a
  // position of -0). Both matrices are affine, so their product needs only the upper
  // three rows, summed in the order a full product sums them.
  const glm::mat3 rotation = glm::mat3_cast(_localRotation);
  const Vec3 column0 = rotation[0] * _localScale.x;
  const Vec3 column1 = rotation[1] * _localScale.y;
  const Vec3 column2 = rotation[2] * _localScale.z;
  const Vec3 position = _localPosition + Vec3(0.0f);
  if (const Transform* parent = Parent()) {
    const Mat4& p = parent->LocalToWorld();
    const Vec3 p0(p[0]), p1(p[1]), p2(p[2]), p3(p[3]);
    _localToWorld[0] = Vec4(p0 * column0.x + p1 * column0.y + p2 * column0.z, 0.0f);
    _localToWorld[1] = Vec4(p0 * column1.x + p1 * column1.y + p2 * column1.z, 0.0f);
    _localToWorld[2] = Vec4(p0 * column2.x + p1 * column2.y + p2 * column2.z, 0.0f);
    _localToWorld[3] = Vec4(p0 * position.x + p1 * position.y + p2 * position.z + p3, 1.0f);
    _worldRotation = glm::normalize(parent->Rotation() * _localRotation);
  } else {
    _localToWorld[0] = Vec4(column0, 0.0f);
    _localToWorld[1] = Vec4(column1, 0.0f);
    _localToWorld[2] = Vec4(column2, 0.0f);
    _localToWorld[3] = Vec4(position, 1.0f);
    _worldRotation = _localRotation;
  }
  _worldDirty = false;
  _inverseDirty = true;
}

const Mat4& Transform::WorldToLocal() const {
  UpdateWorld();
  if (_inverseDirty) {
    // The matrix is affine: the inverse of its 3×3 part, and the translation undone.
    const glm::mat3 linear = glm::inverse(glm::mat3(_localToWorld));
    _worldToLocal = Mat4(linear);
    _worldToLocal[3] = Vec4(-(linear * Vec3(_localToWorld[3])), 1.0f);
    _inverseDirty = false;
  }
  return _worldToLocal;
}

Vec3 Transform::LossyScale() const {
  Vec3 scale = _localScale;
  for (const Transform* p = Parent(); p != nullptr; p = p->Parent()) scale *= p->_localScale;
  return scale;
}

void Transform::SetPosition(const Vec3& position) {
  if (const Transform* parent = Parent()) {
    SetLocalPosition(parent->InverseTransformPoint(position));
  } else {
    SetLocalPosition(position);
  }
}

void Transform::SetRotation(const Quat& rotation) {
  if (const Transform* parent = Parent()) {
    SetLocalRotation(glm::inverse(parent->Rotation()) * rotation);
  } else {
    SetLocalRotation(rotation);
  }
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
  // Both local values first, then one mark of the subtree.
  if (const Transform* parent = Parent()) {
    _localRotation = glm::normalize(glm::inverse(parent->Rotation()) * rotation);
    _localPosition = parent->InverseTransformPoint(position);
  } else {
    _localRotation = glm::normalize(rotation);
    _localPosition = position;
  }
  MarkWorldDirty();
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return Vec3(WorldToLocal() * Vec4(world, 1.0f)); }

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat turn = math::AngleAxis(degrees, axis);
  const Vec3 offset = Position() - point;
  SetPosition(point + turn * offset);
  SetRotation(turn * Rotation());
}

void Transform::RotateLocal(const Vec3& eulerDegrees) { SetLocalRotation(_localRotation * math::Euler(eulerDegrees)); }

}  // namespace salto
