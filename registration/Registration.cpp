/*
 * Gathers the per-library registration functions behind one call, so that a program linking this
 * library needs no list of its own. Each optional library has a macro that guards both its include
 * and its call; the two must stay paired, since a call without its header does not compile. A
 * scene that names a component nobody registered fails to load.
 */
#include "registration/Registration.h"

#include "engine/camera/CameraComponents.h"
#include "engine/character/CharacterComponents.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/render/RenderComponents.h"
#ifdef SALTO_HAS_UI
#include "engine/ui/UiRegistration.h"
#endif
#ifdef SALTO_HAS_CONSOLE
#include "engine/console/ConsoleRegistration.h"
#endif
// The layers above the engine, each compiled in once its library exists (registration/CMakeLists.txt).
#ifdef SALTO_HAS_MODULES_SAVES
#include "modules/saves/SavesRegistration.h"
#endif
#ifdef SALTO_HAS_MODULES_UI
#include "modules/ui/UiModuleRegistration.h"
#endif
#ifdef SALTO_HAS_MODULES_MEDIATION
#include "modules/mediation/MediationRegistration.h"
#endif
#ifdef SALTO_HAS_GAME
#include "game/level/LevelRegistration.h"
#include "game/screens/ScreenRegistration.h"
#include "game/sequences/SequenceRegistration.h"
#include "game/services/ServiceRegistration.h"
#include "game/player/PlayerRegistration.h"
#include "game/track/TrackRegistration.h"
#endif
#ifdef SALTO_HAS_DEVTOOLS
#include "devtools/DevtoolsRegistration.h"
#endif
#ifdef SALTO_HAS_EXAMPLES
#include "examples/ExampleRegistration.h"
#endif

namespace salto::registration {

void RegisterAllComponents() {
  // These four stand outside any macro, so every build registers them.
  RegisterEngineComponents();
  RegisterRenderComponents();
  RegisterCameraComponents();
  RegisterCharacterComponents();  // with the physics types a ragdoll is made of
#ifdef SALTO_HAS_UI
  ui::RegisterUiComponents();
#endif
#ifdef SALTO_HAS_CONSOLE
  console::RegisterConsoleComponents();
#endif
#ifdef SALTO_HAS_MODULES_SAVES
  modules::saves::RegisterSavesComponents();
#endif
#ifdef SALTO_HAS_MODULES_UI
  // Separate from the engine's UI above: without this macro the navigator stays unknown even when
  // SALTO_HAS_UI is set.
  modules::ui::RegisterUiModuleComponents();
#endif
#ifdef SALTO_HAS_MODULES_MEDIATION
  modules::mediation::RegisterMediationComponents();
#endif
#ifdef SALTO_HAS_GAME
  // One macro covers all six game areas, so they are registered together or not at all.
  game::RegisterGameLevelComponents();
  game::RegisterScreenComponents();
  game::RegisterSequenceComponents();
  game::RegisterServiceComponents();
  game::RegisterGamePlayerComponents();
  game::RegisterGameTrackComponents();
#endif
#ifdef SALTO_HAS_DEVTOOLS
  devtools::RegisterDevtoolsComponents();
#endif
#ifdef SALTO_HAS_EXAMPLES
  UIExample::RegisterExampleComponents();
#endif
}

}  // namespace salto::registration
