/*
 * Registers the level's component types in one call, which must come before loading a scene file
 * that names them.
 */
#include "game/level/LevelRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "game/level/CameraShake.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"

namespace salto::game {

void RegisterGameLevelComponents() {
  ComponentRegistry::Register<GameEvents>();
  ComponentRegistry::Register<GameManager>();
  ComponentRegistry::Register<CameraShake>();
}

}  // namespace salto::game
