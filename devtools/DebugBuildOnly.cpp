/*
 * Switches its own object off on creation, a choice made at compile time.
 */
#include "devtools/DebugBuildOnly.h"

#include "engine/core/Application.h"
#include "engine/scene/SceneObject.h"

namespace salto::devtools {

void DebugBuildOnly::OnCreate() {
  if constexpr (!Application::IsDebugBuild()) GetSceneObject().SetActive(false);
}

}  // namespace salto::devtools
