/*
 * Keeps the target pose and strength of a pin and registers it with the physics world while the
 * component is active. The setters here only validate and store values; they neither notify the
 * world nor move the body. OnCreate must run before OnActivate and OnDeactivate, which do nothing
 * while the world pointer is null.
 */
#include "engine/physics/PosePin.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void PosePin::Reflect(FieldBuilder<Component>& f) {
  f.Add("spring", &PosePin::_spring);
  f.Add("damper", &PosePin::_damper);
  f.Add("rotationSpring", &PosePin::_rotationSpring);
  f.Add("rotationDamper", &PosePin::_rotationDamper);
  f.Add("weight", &PosePin::_weight);
}

// A near-zero quaternion has no direction to normalise, so it is refused along with non-finite
// input, and the previous target stays whole.
void PosePin::SetTarget(const Vec3& position, const Quat& rotation) {
  if (!math::IsFinite(position) || !math::IsFinite(rotation) || glm::length(rotation) < 1e-6f) {
    LogError("physics: {}: rejected the pin target {} {}", GetSceneObject().Path(), math::ToString(position),
             math::ToString(rotation));
    return;
  }
  _targetPosition = position;
  _targetRotation = glm::normalize(rotation);
}

void PosePin::SetTargetPosition(const Vec3& position) {
  if (!math::IsFinite(position)) {
    LogError("physics: {}: rejected the pin target {}", GetSceneObject().Path(), math::ToString(position));
    return;
  }
  _targetPosition = position;
  // Drops a rotation left by an earlier SetTarget, so only the position pulls.
  _targetRotation.reset();
}

void PosePin::ClearTarget() {
  _targetPosition.reset();
  _targetRotation.reset();
}

void PosePin::SetWeight(float weight) {
  if (!std::isfinite(weight) || weight < 0.0f) {
    LogError("physics: {}: rejected the pin weight {}", GetSceneObject().Path(), weight);
    return;
  }
  _weight = weight;
}

void PosePin::OnCreate() { _world = &PhysicsWorld::Get(); }

void PosePin::OnActivate() {
  if (_world != nullptr) _world->ActivatePin(*this);
}

void PosePin::OnDeactivate() {
  if (_world != nullptr) _world->DeactivatePin(*this);
}

}  // namespace salto
