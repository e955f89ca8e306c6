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

std::uint64_t Transform::WorldVersion() const {
  // Read up to date, so that the next change marks it (and its version moves) again.
  UpdateWorld();
  return _worldVersion;
}

void Transform::UpdateWorld() const {
  if (!_worldDirty) return;
  Mat4 local = glm::translate(Mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
               glm::scale(Mat4(1.0f), _localScale);
  if (const Transform* parent = Parent()) {
    _localToWorld = parent->LocalToWorld() * local;
    _worldRotation = glm::normalize(parent->Rotation() * _localRotation);
  } else {
    _localToWorld = local;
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

const Mat4& Transform::LocalToWorld() const {
  UpdateWorld();
  return _localToWorld;
}

Vec3 Transform::Position() const {
  UpdateWorld();
  return Vec3(_localToWorld[3]);
}

Quat Transform::Rotation() const {
  UpdateWorld();
  return _worldRotation;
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
