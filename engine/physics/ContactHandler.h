#pragma once
// What components hear about physics contacts. A component that implements
// ContactHandler receives the contacts of the colliders on its own object, and of every
// collider that is part of the rigid body on its object (child colliders of a compound).
//
// Contacts are found during a physics step and handed out after it, before that frame's
// OnUpdate: first the trigger exits, then the enters, then the stays, then the collision
// begins; within each kind in the order in which the colliders of the pairs became
// active. Only active components hear them.

#include <vector>

#include "engine/math/Math.h"

namespace salto {

class Collider;
class RigidBody;
class SceneObject;

/// One point of a solid contact, in world space.
struct ContactPoint {
  Vec3 point{0.0f};         ///< midway between the two surfaces
  Vec3 normal{0.0f};        ///< unit; points from the other collider toward this side
  float separation = 0.0f;  ///< metres; negative while the shapes overlap
};

/// A solid contact that began in the last step, seen from one of its two sides. The
/// pointers are valid for the duration of the call only.
struct Collision {
  Collider* collider = nullptr;      ///< the other side's collider
  SceneObject* object = nullptr;     ///< the object that carries it
  RigidBody* body = nullptr;         ///< the other side's body; null for a static collider
  Collider* thisCollider = nullptr;  ///< the collider of this side that was touched
  /// Velocity of the other side minus this side's, at the first contact point, as it was
  /// before the step resolved the contact (m/s). A body falling onto the floor at 5 m/s
  /// sees (0, 5, 0).
  Vec3 relativeVelocity{0.0f};
  std::vector<ContactPoint> contacts;  ///< at least one
};

/// Implemented by components that react to contacts. Every call has a default that
/// does nothing.
class ContactHandler {
 public:
  virtual ~ContactHandler() = default;
  /// `other` started to overlap a trigger of this side, or is a trigger this side entered.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  /// Once per physics step, from the step after the enter, while the pair overlaps.
  virtual void OnTriggerStay(Collider& other) { (void)other; }
  /// The pair stopped overlapping. Not called when either side was disabled, deactivated
  /// or destroyed: such pairs vanish silently.
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  /// A solid contact began between this side and another.
  virtual void OnCollisionBegin(const Collision& collision) { (void)collision; }
};

}  // namespace salto
