#include "engine/character/CharacterComponents.h"

#include "engine/character/Animator.h"
#include "engine/character/Skeleton.h"
#include "engine/io/ComponentRegistry.h"

namespace salto {

void RegisterCharacterComponents() {
  ComponentRegistry::Register<Skeleton>();
  ComponentRegistry::Register<Animator>();
}

}  // namespace salto
