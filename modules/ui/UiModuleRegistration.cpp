/*
 * Enters the panel navigator type UI into the component registry for scene loading.
 */
#include "modules/ui/UiModuleRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "modules/ui/UI.h"

namespace salto::modules::ui {

void RegisterUiModuleComponents() { ComponentRegistry::Register<UI>(); }

}  // namespace salto::modules::ui
