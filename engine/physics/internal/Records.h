#pragma once
// What the world keeps for each collider, body and joint in it. Internal to the physics
// library: components hold a pointer to their record while they are in the world.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/internal/ShapeFactory.h"

namespace salto {
class Collider;
class RigidBody;
class Joint;
}  // namespace salto

namespace salto::detail {

enum class BodyKind : std::uint8_t { Static, Kinematic, Dynamic };

// Bits of btCollisionObject::getUserIndex(), read by the pair filter and the contact scan.
inline constexpr int kTagKindMask = 0x3;  ///< BodyKind
inline constexpr int kTagTrigger = 0x4;   ///< the object is a trigger
inline constexpr int kTagBody = 0x8;      ///< userPointer is a BodyRecord (else a ColliderRecord)

struct BodyRecord;

struct ColliderRecord {
  Collider* component = nullptr;
  std::uint32_t serial = 0;  ///< order of activation; orders contact pairs; never reused
  int layer = 0;
  bool trigger = false;
  BodyRecord* body = nullptr;  ///< the body this collider is part of (or follows, for triggers)
  bool excluded = false;       ///< a mesh on a body: kept out of the world
  bool warnedExcluded = false;

  BuiltShape shape;
  Vec3 builtScale{1.0f};
  bool shapeDirty = true;

  /// Own object: static solids and all triggers. Body solids live in the body's shape.
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  bool needsReadd = false;  ///< its filter data changed (kind, layer)

  /// Body solids: the pose relative to the body's object (unscaled frame).
  btTransform relativePose = btTransform::getIdentity();
  std::uint64_t syncedVersion = 0;
};

struct BodyRecord {
  RigidBody* component = nullptr;
  std::uint32_t serial = 0;
  BodyKind kind = BodyKind::Dynamic;
  int depth = 0;  ///< ancestors of its object; poses are written parents first

  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<ColliderRecord*> solids;    ///< in activation order
  std::vector<ColliderRecord*> triggers;  ///< triggers that follow this body
  /// Which collider each child of the compound is (the single solid when no compound).
  std::vector<ColliderRecord*> shapeParts;
  btVector3 centerOfMass{0, 0, 0};  ///< in the object's frame
  btVector3 localInertia{1, 1, 1};
  int layer = 0;
  float sweepRadius = 0.0f;      ///< smallest inner radius of its solids
  float maxAngularSpeed = 0.0f;  ///< radians per second; 0 for no cap
  std::uint32_t group = 0;       ///< bodies of one non-zero group do not pair (RigidBody::CollisionGroup)

  bool inWorld = false;
  bool sleeping = false;  ///< put to sleep by RigidBody::Sleep (Bullet's state says whether it still is)
  bool shapeDirty = true;
  bool settingsDirty = true;
  std::uint64_t syncedVersion = 0;

  std::optional<Vec3> movePosition;
  std::optional<Quat> moveRotation;
  bool moved = false;  ///< a kinematic move was applied this step
  Vec3 moveTargetPosition{0.0f};
  Quat moveTargetRotation = math::Identity();

  // The object's world pose before the components' per-step calls, for drawing between
  // steps (DrawnPoses); unknown for a body that joined during the step.
  Vec3 drawnFromPosition{0.0f};
  Quat drawnFromRotation = math::Identity();
  bool drawnFromKnown = false;

  // State at the start of the step (after teleports), for sweeps and contact velocities.
  btTransform startPose = btTransform::getIdentity();
  btVector3 startLinear{0, 0, 0};
  btVector3 startAngular{0, 0, 0};
};

struct JointRecord {
  Joint* component = nullptr;
  BodyRecord* body = nullptr;       ///< the joint's own body, while built
  BodyRecord* connected = nullptr;  ///< null: the world
  std::unique_ptr<btTypedConstraint> constraint;
  btQuaternion restRotation = btQuaternion::getIdentity();  ///< connected⁻¹ · body at build
  btVector3 anchorOnBody{0, 0, 0};                          ///< the joint point in the body's frame
  btVector3 anchorOnConnected{0, 0, 0};  ///< the same point in the connected body's (or the world's) frame
  bool dirty = true;
};

/// The object frame → body frame offset of a body (its centre of mass, no rotation).
inline btTransform BodyFromObject(const BodyRecord& b, const btTransform& object) {
  return btTransform(object.getBasis(), object.getOrigin() + object.getBasis() * b.centerOfMass);
}
inline btTransform ObjectFromBody(const BodyRecord& b, const btTransform& body) {
  return btTransform(body.getBasis(), body.getOrigin() - body.getBasis() * b.centerOfMass);
}

}  // namespace salto::detail
