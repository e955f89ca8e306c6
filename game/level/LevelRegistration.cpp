#include "game/level/LevelRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "game/level/GameEvents.h"

namespace salto::game {

void RegisterGameLevelComponents() { ComponentRegistry::Register<GameEvents>(); }

}  // namespace salto::game
