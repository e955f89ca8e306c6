#pragma once
// Placement of a scene object: local position, rotation and scale relative to the
// parent, and the world placement derived from them. Every scene object has exactly
// one Transform, its first component.

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace salto {

class Transform final : public Component {
  SALTO_COMPONENT(Transform)

 public:
  // Local placement (relative to the parent; the world for a root object).
  const Vec3& LocalPosition() const { return _localPosition; }
  const Quat& LocalRotation() const { return _localRotation; }
  const Vec3& LocalScale() const { return _localScale; }
  void SetLocalPosition(const Vec3& position);
  void SetLocalRotation(const Quat& rotation);
  void SetLocalScale(const Vec3& scale);
  /// Local rotation as Euler angles in degrees.
  Vec3 LocalEulerAngles() const { return math::ToEuler(_localRotation); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

  // World placement (read inline: they are read many thousands of times a frame).
  Vec3 Position() const {
    UpdateWorld();
    return Vec3(_localToWorld[3]);
  }
  Quat Rotation() const {
    UpdateWorld();
    return _worldRotation;
  }
  /// World scale, ignoring shear from rotated non-uniform parents.
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& position);
  void SetRotation(const Quat& rotation);
  /// Sets world position and rotation in one go.
  void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
  Vec3 EulerAngles() const { return math::ToEuler(Rotation()); }

  /// World axes of this transform: rotation·(0,0,1), ·(0,1,0), ·(1,0,0).
  Vec3 Forward() const { return math::Forward(Rotation()); }
  Vec3 Up() const { return math::Up(Rotation()); }
  Vec3 Right() const { return math::Right(Rotation()); }

  /// Local-to-world matrix (translation · rotation · scale, parents applied).
  const Mat4& LocalToWorld() const {
    UpdateWorld();
    return _localToWorld;
  }
  /// Its inverse, kept until the world placement changes.
  const Mat4& WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

  /// Moves by a world-space offset.
  void Translate(const Vec3& worldOffset) { SetPosition(Position() + worldOffset); }
  /// Turns about the world line through `point` along `axis` by `degrees`, moving the
  /// position and the rotation alike.
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  /// Turns by Euler angles relative to the transform's own axes (rotation · q).
  void RotateLocal(const Vec3& eulerDegrees);

  /// The parent's transform, or nullptr for a root.
  Transform* Parent() const;

  /// Has increased since it was last read whenever the world placement of this
  /// transform may have changed in between (its own or an ancestor's); several changes
  /// between two reads may count once. Physics compares it to notice teleports.
  std::uint64_t WorldVersion() const {
    // Read up to date, so that the next change marks it (and its version moves) again.
    UpdateWorld();
    return _worldVersion;
  }

 private:
  friend class SceneObject;

  void MarkWorldDirty();
  /// Brings the world placement up to date (cheap when it is: the check is inline).
  void UpdateWorld() const {
    if (_worldDirty) ComputeWorld();
  }
  void ComputeWorld() const;

  Vec3 _localPosition{0.0f};
  Quat _localRotation = math::Identity();
  Vec3 _localScale{1.0f};

  mutable Mat4 _localToWorld{1.0f};
  mutable Quat _worldRotation = math::Identity();
  mutable Mat4 _worldToLocal{1.0f};
  mutable bool _worldDirty = true;
  mutable bool _inverseDirty = true;
  std::uint64_t _worldVersion = 1;
};

}  // namespace salto
