#pragma once
// Pulls the body on its object toward a target world pose with a spring and a damper,
// scaled by a weight (the ragdoll's pin weight). Per unit of mass and inertia: spring in
// 1/s², damper in 1/s, so limbs of any mass follow alike. Unconditionally stable: a large
// spring closes the gap within a step instead of overshooting. Kinematic bodies ignore it.

#include <optional>

#include "engine/scene/Component.h"

namespace salto {

class PhysicsWorld;

class PosePin final : public Component {
  SALTO_COMPONENT(PosePin)

 public:
  /// Fields: "spring", "damper" (position), "rotationSpring", "rotationDamper", "weight".
  static void Reflect(FieldBuilder<Component>& f);

  /// The pose to pull toward, in world space (the object's origin and rotation).
  void SetTarget(const Vec3& position, const Quat& rotation);
  /// Pulls the position only.
  void SetTargetPosition(const Vec3& position);
  void ClearTarget();
  bool HasTarget() const { return _targetPosition.has_value(); }
  const std::optional<Vec3>& TargetPosition() const { return _targetPosition; }
  const std::optional<Quat>& TargetRotation() const { return _targetRotation; }
  /// 0 switches the pin off; 1 is full strength. Negative or non-finite values are ignored.
  void SetWeight(float weight);
  float Weight() const { return _weight; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend class PhysicsWorld;

  float _spring = 400.0f;
  float _damper = 40.0f;
  float _rotationSpring = 400.0f;
  float _rotationDamper = 40.0f;
  float _weight = 1.0f;
  std::optional<Vec3> _targetPosition;
  std::optional<Quat> _targetRotation;
  PhysicsWorld* _world = nullptr;
  bool _registered = false;
};

}  // namespace salto
