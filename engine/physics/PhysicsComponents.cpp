/*
 * Registers the concrete physics components, one call per type, so that scene files can create
 * them; a new component type needs its own line here, while the abstract Collider base cannot be
 * instantiated and has none.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PosePin.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace salto {

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<RigidBody>();
  ComponentRegistry::Register<BoxCollider>();
  ComponentRegistry::Register<SphereCollider>();
  ComponentRegistry::Register<CapsuleCollider>();
  ComponentRegistry::Register<MeshCollider>();
  ComponentRegistry::Register<Joint>();
  ComponentRegistry::Register<PosePin>();
}

}  // namespace salto
