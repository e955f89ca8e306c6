/*
 * Hands the player's component types to the engine's registry in one call, which has to run before
 * a scene file naming one of them is read.
 */
#include "game/player/PlayerRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "game/player/Jump.h"
#include "game/player/JumpPhysics.h"
#include "game/player/PlayerHandler.h"
#include "game/player/SwitchSkins.h"

namespace salto::game {

void RegisterGamePlayerComponents() {
  ComponentRegistry::Register<PlayerHandler>();
  ComponentRegistry::Register<JumpPhysics>();
  ComponentRegistry::Register<Jump>();
  ComponentRegistry::Register<SwitchSkins>();
}

}  // namespace salto::game
