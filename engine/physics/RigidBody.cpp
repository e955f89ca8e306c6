/*
 * Holds a body's settings and motion, and routes each call either to the live Bullet body or to
 * values stored on the component. The record is the switch: when it exists and its kind is
 * Dynamic, Bullet owns velocity and forces; otherwise the component's own fields do. Setters
 * change the fields first and then tell the world through BodySettingsChanged, so they also work
 * before OnCreate has fetched the world. Motion calls reject bad input before anything else, then
 * wake the body, then write.
 */
#include "engine/physics/RigidBody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/Records.h"
#include "engine/scene/SceneObject.h"

namespace salto {

using detail::BodyKind;
using detail::FromBt;
using detail::ToBt;

namespace {

// Zeroes the components whose freeze flag is set. With only x frozen, (3, -5, 1) becomes (0, -5,
// 1).
Vec3 Filter(const Vec3& v, BodyConstraints frozen, BodyConstraints x, BodyConstraints y, BodyConstraints z) {
  return {HasAll(frozen, x) ? 0.0f : v.x, HasAll(frozen, y) ? 0.0f : v.y, HasAll(frozen, z) ? 0.0f : v.z};
}

Vec3 FilterLinear(const Vec3& v, BodyConstraints frozen) {
  return Filter(v, frozen, BodyConstraints::FreezePositionX, BodyConstraints::FreezePositionY,
                BodyConstraints::FreezePositionZ);
}

Vec3 FilterAngular(const Vec3& v, BodyConstraints frozen) {
  return Filter(v, frozen, BodyConstraints::FreezeRotationX, BodyConstraints::FreezeRotationY,
                BodyConstraints::FreezeRotationZ);
}

}  // namespace

void RigidBody::Reflect(FieldBuilder<Component>& f) {
  f.Add("mass", &RigidBody::_mass);
  f.Add("isKinematic", &RigidBody::_isKinematic);
  f.Add("useGravity", &RigidBody::_useGravity);
  f.Add("drag", &RigidBody::_drag);
  f.Add("angularDrag", &RigidBody::_angularDrag);
  f.Add("constraints", &RigidBody::_constraints);
  f.Add("continuous", &RigidBody::_continuous);
  f.Add("maxAngularSpeed", &RigidBody::_maxAngularSpeed);
}

// Returns true when the caller must stop. It is meant to run first in a method, before the body is
// woken or any state changes.
bool RigidBody::Reject(const char* what, const Vec3& value) const {
  if (math::IsFinite(value)) return false;
  LogError("physics: {}: rejected a non-finite {} {}", GetSceneObject().Path(), what, math::ToString(value));
  return true;
}

// Reflected fields are bound directly to the members and so can hold values no setter has checked;
// the ranges are enforced here instead. A bad mass becomes 1, while bad drags and speed caps
// become 0. Writing the test as !(_mass > 0) also catches NaN, for which every comparison is
// false.
void RigidBody::OnCreate() {
  if (!(_mass > 0.0f) || !std::isfinite(_mass)) {
    LogError("physics: {}: the mass must be positive, got {}; using 1", GetSceneObject().Path(), _mass);
    _mass = 1.0f;
  }
  _drag = std::isfinite(_drag) && _drag >= 0.0f ? _drag : 0.0f;
  _angularDrag = std::isfinite(_angularDrag) && _angularDrag >= 0.0f ? _angularDrag : 0.0f;
  _maxAngularSpeed = std::isfinite(_maxAngularSpeed) && _maxAngularSpeed >= 0.0f ? _maxAngularSpeed : 0.0f;
  _world = &PhysicsWorld::Get();
}

void RigidBody::OnActivate() {
  if (_world != nullptr) _world->ActivateBody(*this);
}

void RigidBody::OnDeactivate() {
  if (_world != nullptr) _world->DeactivateBody(*this);
}

// Settings ------------------------------------------------------------------------------

void RigidBody::SetMass(float kilograms) {
  if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
    LogError("physics: {}: rejected the mass {}; it must be positive", GetSceneObject().Path(), kilograms);
    return;
  }
  if (kilograms == _mass) return;
  _mass = kilograms;
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

// Changes only the flag; the record's kind stays as it is until the world applies the switch. In
// between, _isKinematic and _record->kind can disagree, which is why the motion methods look at
// the kind and AddForce checks the flag as well.
void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic == _isKinematic) return;
  _isKinematic = kinematic;
  if (kinematic) {
    _pendingForce = Vec3(0.0f);  // a kinematic body ignores pushes
    _pendingImpulse = Vec3(0.0f);
  }
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

void RigidBody::SetUseGravity(bool useGravity) {
  if (useGravity == _useGravity) return;
  _useGravity = useGravity;
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

void RigidBody::SetDrag(float perSecond) {
  if (!std::isfinite(perSecond) || perSecond < 0.0f) {
    LogError("physics: {}: rejected the drag {}", GetSceneObject().Path(), perSecond);
    return;
  }
  _drag = perSecond;
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

void RigidBody::SetAngularDrag(float perSecond) {
  if (!std::isfinite(perSecond) || perSecond < 0.0f) {
    LogError("physics: {}: rejected the angular drag {}", GetSceneObject().Path(), perSecond);
    return;
  }
  _angularDrag = perSecond;
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

void RigidBody::SetConstraints(BodyConstraints constraints) {
  _constraints = constraints & BodyConstraints::FreezeAll;
  // The stored velocities are filtered too, so a frozen axis cannot come back to life when a
  // kinematic or inactive body later starts from them.
  _velocity = FilterLinear(_velocity, _constraints);
  _angularVelocity = FilterAngular(_angularVelocity, _constraints);
  if (_record != nullptr) {
    // Frozen axes stop at once: their velocity and the pushes not yet applied.
    btRigidBody& rb = *_record->body;
    // Filtering a vector of ones turns the flags into a mask Bullet can multiply by. With Y frozen
    // it is (1, 0, 1), and a velocity of (3, -5, 1) becomes (3, 0, 1).
    const btVector3 linear = ToBt(FilterLinear(Vec3(1.0f), _constraints));
    const btVector3 angular = ToBt(FilterAngular(Vec3(1.0f), _constraints));
    rb.setLinearFactor(linear);
    rb.setAngularFactor(angular);
    if (_record->kind == BodyKind::Dynamic) {
      rb.setLinearVelocity(rb.getLinearVelocity() * linear);
      rb.setAngularVelocity(rb.getAngularVelocity() * angular);
      // Bullet can only add to its accumulated force and torque or clear them, so the totals are
      // read and masked first, then cleared, then added back. Clearing before reading would lose
      // the pushes on the free axes.
      const btVector3 force = rb.getTotalForce() * linear;
      const btVector3 torque = rb.getTotalTorque() * angular;
      rb.clearForces();
      rb.applyCentralForce(force);
      rb.applyTorque(torque);
    }
  }
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

void RigidBody::SetMaxAngularSpeed(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond) || degreesPerSecond < 0.0f) {
    LogError("physics: {}: rejected the angular speed cap {}", GetSceneObject().Path(), degreesPerSecond);
    return;
  }
  _maxAngularSpeed = degreesPerSecond;
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

void RigidBody::SetCollisionGroup(std::uint32_t group) {
  if (group == _collisionGroup) return;
  _collisionGroup = group;
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

void RigidBody::SetContinuous(bool continuous) {
  _continuous = continuous;
  if (_world != nullptr) _world->BodySettingsChanged(*this);
}

// Motion --------------------------------------------------------------------------------

Vec3 RigidBody::Velocity() const {
  // Tests the record's kind and not _isKinematic: after a switch, Bullet's body still holds the
  // current velocity until the world has applied the change. Kinematic bodies and those outside
  // the world answer with the stored value.
  if (_record != nullptr && _record->kind == BodyKind::Dynamic) return FromBt(_record->body->getLinearVelocity());
  return _velocity;
}

void RigidBody::SetVelocity(const Vec3& metresPerSecond) {
  if (Reject("velocity", metresPerSecond)) return;
  // Bullet's velocity setter does not apply the linear factor, so frozen axes are removed here by
  // hand.
  const Vec3 v = FilterLinear(metresPerSecond, _constraints);
  WakeUp();
  if (_record != nullptr && _record->kind == BodyKind::Dynamic) {
    _record->body->setLinearVelocity(ToBt(v));
  } else {
    _velocity = v;
  }
}

Vec3 RigidBody::AngularVelocity() const {
  const Vec3 radians = _record != nullptr && _record->kind == BodyKind::Dynamic
                           ? FromBt(_record->body->getAngularVelocity())
                           : _angularVelocity;
  return radians * math::kRadToDeg;
}

void RigidBody::SetAngularVelocity(const Vec3& degreesPerSecond) {
  if (Reject("angular velocity", degreesPerSecond)) return;
  // Callers use degrees, while the stored field and Bullet both use radians: 180 deg/s is kept as
  // about 3.1416 rad/s.
  const Vec3 w = FilterAngular(degreesPerSecond * math::kDegToRad, _constraints);
  WakeUp();
  if (_record != nullptr && _record->kind == BodyKind::Dynamic) {
    _record->body->setAngularVelocity(ToBt(w));
  } else {
    _angularVelocity = w;
  }
}

// The mass-free modes are multiplied by the mass, so that Bullet's division by it cancels out. For
// a 2 kg body, an Acceleration of 10 m/s² becomes a force of 20 N, and a VelocityChange of 3 m/s
// becomes an impulse of 6 N·s. Pending pushes are stored after this conversion, so they keep the
// mass of the moment of the call.
void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  if (Reject("force", force)) return;
  // Forces and impulses in mass units: N (over the next step) and N·s (now).
  const Vec3 mass = Vec3(mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange ? _mass : 1.0f);
  const bool continuous = mode == ForceMode::Force || mode == ForceMode::Acceleration;
  // A kinematic body ignores pushes, also when it was made kinematic in this frame.
  if (_isKinematic) return;
  WakeUp();
  if (_record != nullptr && _record->kind == BodyKind::Dynamic) {
    btRigidBody& rb = *_record->body;
    if (continuous) {
      rb.applyCentralForce(ToBt(force * mass));
    } else {
      rb.applyCentralImpulse(ToBt(force * mass));
    }
    return;
  }
  // A body that was just made dynamic (the switch lands at the next step) or is not in
  // the world yet keeps them for its first dynamic step.
  (continuous ? _pendingForce : _pendingImpulse) += force * mass;
  if (_world != nullptr) _world->PushPending(*this);
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (Reject("torque", torque)) return;
  // Torque is not stored for later as forces are: without a dynamic body in the world the call has
  // no effect.
  if (_record == nullptr || _record->kind != BodyKind::Dynamic) return;
  WakeUp();
  btRigidBody& rb = *_record->body;
  switch (mode) {
    case ForceMode::Force:
      rb.applyTorque(ToBt(torque));
      break;
    case ForceMode::Impulse:
      rb.applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Mass-free modes: the inertia cancels out; deg/s² (over the step) or deg/s (now).
      const btVector3 radians = ToBt(torque * math::kDegToRad);
      if (mode == ForceMode::VelocityChange) {
        // Setting the velocity directly bypasses the angular factor, so it is multiplied in here
        // to keep frozen axes still. The applyTorque and applyTorqueImpulse calls apply it
        // themselves.
        rb.setAngularVelocity(rb.getAngularVelocity() + radians * rb.getAngularFactor());
      } else {
        // Bullet multiplies torque by the inverse inertia, so the wanted acceleration is first
        // multiplied by the inertia. With an inertia of 2 kg·m² about the axis, 90 deg/s² is 1.571
        // rad/s² and needs 3.14 N·m. A tensor too close to singular cannot be inverted, and then
        // no torque is applied.
        const btMatrix3x3& inverseInertia = rb.getInvInertiaTensorWorld();
        if (std::abs(inverseInertia.determinant()) > 1e-20f) rb.applyTorque(inverseInertia.inverse() * radians);
      }
      break;
    }
  }
}

void RigidBody::MovePosition(const Vec3& position) {
  if (Reject("move position", position)) return;
  WakeUp();
  // In the world the move is only noted on the record for the next step, and a later call before
  // that step replaces it. Outside the world no step would pick it up, so the transform is written
  // at once.
  if (_record != nullptr) {
    _record->movePosition = position;
  } else {
    GetTransform().SetPosition(position);
  }
}

void RigidBody::MoveRotation(const Quat& rotation) {
  // Quaternions of nearly zero length cannot be normalised; other lengths are accepted and scaled
  // to unit length.
  if (!math::IsFinite(rotation) || glm::length(rotation) < 1e-6f) {
    LogError("physics: {}: rejected the move rotation {}", GetSceneObject().Path(), math::ToString(rotation));
    return;
  }
  const Quat unit = glm::normalize(rotation);
  WakeUp();
  if (_record != nullptr) {
    _record->moveRotation = unit;
  } else {
    GetTransform().SetRotation(unit);
  }
}

Vec3 RigidBody::Position() const { return GetTransform().Position(); }

Quat RigidBody::Rotation() const { return GetTransform().Rotation(); }

void RigidBody::SetPosition(const Vec3& position) {
  if (Reject("position", position)) return;
  WakeUp();
  GetTransform().SetPosition(position);
}

void RigidBody::SetRotation(const Quat& rotation) {
  if (!math::IsFinite(rotation) || glm::length(rotation) < 1e-6f) {
    LogError("physics: {}: rejected the rotation {}", GetSceneObject().Path(), math::ToString(rotation));
    return;
  }
  WakeUp();
  GetTransform().SetRotation(glm::normalize(rotation));
}

Vec3 RigidBody::WorldCenterOfMass() const {
  const Transform& t = GetTransform();
  if (_record == nullptr) return t.Position();
  // The record's offset is relative to the object's origin and is only rotated, not scaled, on its
  // way to world space. Without a record the origin stands in for the centre.
  return t.Position() + t.Rotation() * FromBt(_record->centerOfMass);
}

// Sleep -----------------------------------------------------------------------------------

void RigidBody::Sleep() {
  if (_record == nullptr || _record->kind != BodyKind::Dynamic) return;
  btRigidBody& rb = *_record->body;
  // Velocity and accumulated forces are dropped so that the body does not resume an old motion
  // when it wakes.
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  // The forced call is needed because Bullet's plain setActivationState leaves a body in
  // DISABLE_DEACTIVATION unchanged, and that is the state WakeUp sets.
  rb.forceActivationState(ISLAND_SLEEPING);
  _record->sleeping = true;
}

// Cheap to call before each push or move: it returns at once unless Sleep has set the record's
// flag.
void RigidBody::WakeUp() {
  if (_record == nullptr || !_record->sleeping) return;
  _record->sleeping = false;
  // Back to a body that never falls asleep on its own.
  _record->body->forceActivationState(DISABLE_DEACTIVATION);
}

// Both the flag and Bullet's state must agree, so a body that Bullet has reactivated counts as
// awake even while the flag is still set.
bool RigidBody::IsSleeping() const {
  return _record != nullptr && _record->sleeping && _record->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace salto
