/*
 * Hands the component's start on to the analytics layer's initialisation.
 */
#include "game/services/AnalyticsInit.h"

#include "engine/analytics/Analytics.h"

namespace salto::game {

void AnalyticsInit::OnStart() { Analytics::Initialize(); }

}  // namespace salto::game
