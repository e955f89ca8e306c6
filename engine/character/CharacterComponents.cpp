#include "engine/character/CharacterComponents.h"

#include "engine/character/ActiveRagdoll.h"
#include "engine/character/Animator.h"
#include "engine/character/Outfit.h"
#include "engine/character/Skeleton.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/physics/PhysicsComponents.h"

namespace salto {

void RegisterCharacterComponents() {
  // A rig's limbs are bodies, colliders and joints: files that hold a rig name them too.
  RegisterPhysicsComponents();
  ComponentRegistry::Register<Skeleton>();
  ComponentRegistry::Register<Animator>();
  ComponentRegistry::Register<ActiveRagdoll>();
  // Outfit files are mesh assets ("skinnedBody").
  Outfit::RegisterMeshShape();
}

}  // namespace salto
