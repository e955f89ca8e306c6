/*
 * Ends the process in debug builds, with a message naming the scene path of the clicked button.
 */
#include "devtools/ForceCrashButton.h"

#include "engine/core/Application.h"
#include "engine/scene/SceneObject.h"

namespace salto::devtools {

void ForceCrashButton::OnClick() {
#ifndef NDEBUG
  Application::ForceCrash("the developer crash button (" + GetSceneObject().Path() + ")");
#endif
}

}  // namespace salto::devtools
