#pragma once
// Registration of the physics component types with the scene files.

namespace salto {

/// Makes RigidBody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, Joint and
/// PosePin nameable in scene files. Idempotent.
void RegisterPhysicsComponents();

}  // namespace salto
