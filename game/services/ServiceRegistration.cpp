#include "game/services/ServiceRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "game/services/AnalyticsInit.h"

namespace salto::game {

void RegisterServiceComponents() { ComponentRegistry::Register<AnalyticsInit>(); }

}  // namespace salto::game
