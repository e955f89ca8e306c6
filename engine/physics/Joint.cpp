/*
 * Holds a joint's settings and drive target, while PhysicsWorld owns the constraint made from
 * them. Activation only files a record; a later flush builds the constraint once the bodies are in
 * the world. The world reads target, spring, damper and strength from here in each step, so
 * changing them needs no rebuild.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/Records.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void Joint::Reflect(FieldBuilder<Component>& f) {
  f.Add("kind", &Joint::_kind);
  f.Add("connectedBody", &Joint::_connectedBody);
  f.Add("anchor", &Joint::_anchor);
  f.Add("axis", &Joint::_axis);
  f.Add("swingAxis", &Joint::_swingAxis);
  f.Add("swingLimit1", &Joint::_swingLimit1);
  f.Add("swingLimit2", &Joint::_swingLimit2);
  f.Add("twistLimit", &Joint::_twistLimit);
  f.Add("lowerLimit", &Joint::_lowerLimit);
  f.Add("upperLimit", &Joint::_upperLimit);
  f.Add("spring", &Joint::_spring);
  f.Add("damper", &Joint::_damper);
  f.Add("strength", &Joint::_strength);
  f.Add("enableCollision", &Joint::_enableCollision);
}

RigidBody* Joint::Body() const { return GetSceneObject().GetComponent<RigidBody>(); }

// The record exists from activation on, but its constraint is empty until the build and again
// after either body leaves the world.
bool Joint::IsBuilt() const { return _record != nullptr && _record->constraint != nullptr; }

void Joint::SetTargetRotation(const Quat& localRotation) {
  // A quaternion of almost no length has no direction to normalize, so the previous target is
  // kept.
  if (!math::IsFinite(localRotation) || glm::length(localRotation) < 1e-6f) {
    LogError("physics: {}: rejected the joint target {}", GetSceneObject().Path(), math::ToString(localRotation));
    return;
  }
  _targetRotation = glm::normalize(localRotation);
  _hasTarget = true;
}

Quat Joint::CurrentRotation() const {
  const Quat own = GetTransform().Rotation();
  const RigidBody* connected = _connectedBody.Get();
  // The inverse goes on the left to express the rotation in the connected body's frame: 50 degrees
  // here and 30 there about one axis give 20.
  return connected != nullptr ? glm::inverse(connected->Rotation()) * own : own;
}

void Joint::SetStrength(float strength) {
  // NaN compares false with everything, so the sign test alone would let it through.
  if (!std::isfinite(strength) || strength < 0.0f) {
    LogError("physics: {}: rejected the joint strength {}", GetSceneObject().Path(), strength);
    return;
  }
  _strength = strength;
}

void Joint::SetDrive(float spring, float damper) {
  if (!std::isfinite(spring) || !std::isfinite(damper) || spring < 0.0f || damper < 0.0f) {
    LogError("physics: {}: rejected the joint drive {} / {}", GetSceneObject().Path(), spring, damper);
    return;
  }
  _spring = spring;
  _damper = damper;
}

void Joint::OnCreate() { _world = &PhysicsWorld::Get(); }

void Joint::OnActivate() {
  // The world clears this pointer when it is destroyed first, hence the check.
  if (_world != nullptr) _world->ActivateJoint(*this);
}

void Joint::OnDeactivate() {
  if (_world != nullptr) _world->DeactivateJoint(*this);
}

}  // namespace salto
