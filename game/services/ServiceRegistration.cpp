/*
 * Hands the service components to the component registry; a new one needs its own call here before
 * files can name it.
 */
#include "game/services/ServiceRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "game/services/AnalyticsInit.h"
#include "game/services/GameSounds.h"
#include "game/services/RouteMesh.h"

namespace salto::game {

void RegisterServiceComponents() {
  ComponentRegistry::Register<AnalyticsInit>();
  ComponentRegistry::Register<GameSounds>();
  ComponentRegistry::Register<RouteMesh>();
}

}  // namespace salto::game
