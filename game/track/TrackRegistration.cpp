/*
 * Ties the track's component types to the registry, one call per type. A new track component needs
 * its header included above and its own line here before scene files can name it.
 */
#include "game/track/TrackRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "game/track/FinishLineLogic.h"
#include "game/track/FinishWaterLogic.h"
#include "game/track/HorizontalBarObstacle.h"
#include "game/track/JumpObstacle.h"
#include "game/track/MoveAlongPath.h"
#include "game/track/PipeObstacle.h"
#include "game/track/SeeThrough.h"
#include "game/track/SlideObstacle.h"
#include "game/track/TorusObstacle.h"
#include "game/track/WinFX.h"

namespace salto::game {

void RegisterGameTrackComponents() {
  ComponentRegistry::Register<JumpObstacle>();
  ComponentRegistry::Register<HorizontalBarObstacle>();
  ComponentRegistry::Register<TorusObstacle>();
  ComponentRegistry::Register<PipeObstacle>();
  ComponentRegistry::Register<MoveAlongPath>();
  ComponentRegistry::Register<SlideObstacle>();
  ComponentRegistry::Register<FinishLineLogic>();
  ComponentRegistry::Register<FinishWaterLogic>();
  ComponentRegistry::Register<WinFX>();
  ComponentRegistry::Register<SeeThrough>();
  // Declared in SeeThrough.h, so it needs no include of its own; SeeThrough's cover rule looks for
  // active components of this type.
  ComponentRegistry::Register<ViewTarget>();
}

}  // namespace salto::game
