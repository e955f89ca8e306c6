#pragma once
// A rigid body: puts its object (and the colliders on it and below it) under the physics
// simulation. Dynamic bodies move under gravity, forces and contacts, and the world
// writes their pose to the transform after every step. Kinematic bodies move only when
// code moves them (MovePosition/MoveRotation, or by writing the transform) and push the
// dynamic bodies they meet; they never move by velocity.
//
// Units: metres, kilograms, seconds; angular velocity in degrees per second about the
// world axes. Writing the transform (or SetPosition/SetRotation) teleports the body in
// the next step. Invalid input (NaN, infinity, non-positive mass) is logged with the
// object's path and ignored.

#include <cstdint>
#include <optional>

#include "engine/physics/BodyConstraints.h"
#include "engine/physics/ForceMode.h"
#include "engine/scene/Component.h"

namespace salto {

class PhysicsWorld;
namespace detail {
struct BodyRecord;
}

class RigidBody final : public Component {
  SALTO_COMPONENT(RigidBody)

 public:
  /// Fields: "mass" (kg), "isKinematic", "useGravity", "drag", "angularDrag" (1/s: speed
  /// decays as e^(-drag·t)), "constraints" (BodyConstraints), "continuous" (sweeps
  /// fast-moving bodies so they do not pass through thin colliders), "maxAngularSpeed"
  /// (deg/s).
  static void Reflect(FieldBuilder<Component>& f);

  // Settings; changes take effect in the next step (mid-flight switches are fine).
  float Mass() const { return _mass; }
  void SetMass(float kilograms);
  bool IsKinematic() const { return _isKinematic; }
  /// A body that turns kinematic keeps its velocity as a stored value; one that turns
  /// dynamic starts with the stored value.
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool useGravity);
  float Drag() const { return _drag; }
  void SetDrag(float perSecond);
  float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float perSecond);
  BodyConstraints Constraints() const { return _constraints; }
  /// Frozen axes keep their velocity component at zero; forces along them do nothing.
  void SetConstraints(BodyConstraints constraints);
  bool IsContinuous() const { return _continuous; }
  void SetContinuous(bool continuous);
  /// Cap on the angular speed the simulation gives the body, degrees per second; 0 (the
  /// default) for none.
  float MaxAngularSpeed() const { return _maxAngularSpeed; }
  void SetMaxAngularSpeed(float degreesPerSecond);
  /// Bodies that share a non-zero group never collide with one another (a ragdoll's limbs
  /// while they are held on their pose); they still meet every other collider, and
  /// triggers as before. 0 (the default): no group. Set from code only.
  std::uint32_t CollisionGroup() const { return _collisionGroup; }
  void SetCollisionGroup(std::uint32_t group);

  // Motion.
  /// Linear velocity of the object's centre of mass, m/s.
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& metresPerSecond);
  /// Angular velocity about the world axes, degrees per second.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& degreesPerSecond);
  /// Pushes the centre of mass; see ForceMode for the units. Force and Acceleration act
  /// over the next step; Impulse and VelocityChange change the velocity at once.
  /// Kinematic bodies ignore pushes.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Turns the body: N·m for Force, deg/s² for Acceleration, N·m·s for Impulse, deg/s
  /// for VelocityChange.
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  /// Moves the body to a world position in the next step: a kinematic body arrives there
  /// exactly after the step and pushes the dynamic bodies in its way; a dynamic body is
  /// placed there at the start of the step and keeps its velocity.
  void MovePosition(const Vec3& position);
  /// The same for the world rotation.
  void MoveRotation(const Quat& rotation);

  /// World pose of the object (the transform's).
  Vec3 Position() const;
  Quat Rotation() const;
  /// Teleports: the same as writing the transform.
  void SetPosition(const Vec3& position);
  void SetRotation(const Quat& rotation);
  /// Centre of mass in world space (the volume-weighted centre of the solid colliders).
  Vec3 WorldCenterOfMass() const;

  /// A sleeping body lies still and is left out of the simulation (it is neither moved nor
  /// solved, and keeps the contacts it had) until something wakes it: a push, a velocity,
  /// a move or a teleport set from code, a kinematic or settings switch, or a moving body
  /// that touches it or is jointed to it (a whole group of touching or jointed sleepers
  /// wakes together). A body never falls asleep on its own; only a dynamic body in the
  /// world sleeps, and it sleeps with no velocity.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  /// True while the body is part of the world (active).
  bool IsInWorld() const { return _record != nullptr; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend class PhysicsWorld;

  bool Reject(const char* what, const Vec3& value) const;

  float _mass = 1.0f;
  bool _isKinematic = false;
  bool _useGravity = true;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  BodyConstraints _constraints = BodyConstraints::None;
  bool _continuous = true;
  float _maxAngularSpeed = 0.0f;
  std::uint32_t _collisionGroup = 0;

  // Motion while the body is not in the world (and the stored velocity of a kinematic one).
  Vec3 _velocity{0.0f};
  Vec3 _angularVelocity{0.0f};  ///< radians per second, world axes
  // Pushes given while the body was not (yet) dynamic in the world: applied at its first
  // dynamic step. Force in N, impulse in N·s.
  Vec3 _pendingForce{0.0f};
  Vec3 _pendingImpulse{0.0f};

  PhysicsWorld* _world = nullptr;
  detail::BodyRecord* _record = nullptr;
};

}  // namespace salto
