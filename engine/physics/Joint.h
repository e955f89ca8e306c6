#pragma once
// A joint: ties the body on its object to a connected body (or to the world when none
// is set) at an anchor point, with angle limits and an optional angular drive.
//
// - ConeTwist (shoulders, hips): the body may swing inside a cone around the joint axis
//   and twist about it. swingLimit1 bounds the swing toward the swing axis, swingLimit2
//   the swing about it, twistLimit the twist; all half-angles in degrees.
// - Hinge (knees, elbows): the body turns about the joint axis only, between lowerLimit
//   and upperLimit degrees (measured from the pose at which the joint was built).
//
// The drive pulls the body's rotation, relative to the connected body, toward a target
// with a spring and a damper (per unit of inertia: spring in 1/s², damper in 1/s), both
// scaled by the strength (the ragdoll's muscle weight). It is unconditionally stable:
// large springs close the error within a step instead of overshooting.
//
// A joint is built when both bodies are in the world, from their poses at that moment;
// the anchor and axes are in this object's local space.

#include "engine/physics/RigidBody.h"

namespace salto {

namespace detail {
struct JointRecord;
}

enum class JointKind : std::uint8_t { ConeTwist, Hinge };

template <>
struct EnumNames<JointKind> {
  static const std::array<EnumEntry<JointKind>, 2>& Get() {
    static const std::array<EnumEntry<JointKind>, 2> names{
        {{JointKind::ConeTwist, "ConeTwist"}, {JointKind::Hinge, "Hinge"}}};
    return names;
  }
};

class Joint final : public Component {
  SALTO_COMPONENT(Joint)

 public:
  /// Fields: "kind", "connectedBody", "anchor", "axis", "swingAxis", "swingLimit1",
  /// "swingLimit2", "twistLimit", "lowerLimit", "upperLimit" (degrees), "spring",
  /// "damper", "strength", "enableCollision" (between the two bodies).
  static void Reflect(FieldBuilder<Component>& f);

  JointKind Kind() const { return _kind; }
  RigidBody* ConnectedBody() const { return _connectedBody.Get(); }
  /// The body on this joint's object, or nullptr.
  RigidBody* Body() const;
  /// Where the joint sits, in this object's local space.
  const Vec3& Anchor() const { return _anchor; }
  /// True while the joint acts in the world.
  bool IsBuilt() const;

  /// The drive's target: this body's rotation expressed in the connected body's frame
  /// (connected⁻¹ · this, world rotations; the world's frame when nothing is connected).
  /// Until a target is set the drive holds the rotation at which the joint was built.
  void SetTargetRotation(const Quat& localRotation);
  const Quat& TargetRotation() const { return _targetRotation; }
  /// The rotation the drive compares with its target, now.
  Quat CurrentRotation() const;
  /// Scales spring and damper: 0 switches the drive off; 1 is full strength.
  void SetStrength(float strength);
  float Strength() const { return _strength; }
  void SetDrive(float spring, float damper);
  float Spring() const { return _spring; }
  float Damper() const { return _damper; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend class PhysicsWorld;

  JointKind _kind = JointKind::ConeTwist;
  Handle<RigidBody> _connectedBody;
  Vec3 _anchor{0.0f};
  Vec3 _axis{1.0f, 0.0f, 0.0f};
  Vec3 _swingAxis{0.0f, 1.0f, 0.0f};
  float _swingLimit1 = 45.0f;
  float _swingLimit2 = 45.0f;
  float _twistLimit = 30.0f;
  float _lowerLimit = -90.0f;
  float _upperLimit = 90.0f;
  float _spring = 0.0f;
  float _damper = 0.0f;
  float _strength = 1.0f;
  bool _enableCollision = false;

  Quat _targetRotation = math::Identity();
  bool _hasTarget = false;
  PhysicsWorld* _world = nullptr;
  detail::JointRecord* _record = nullptr;
};

}  // namespace salto
