/*
 * Switches the panel's scene object on and off from routines that never wait, and exposes `_id` as
 * a reflected field.
 */
#include "examples/DestroyablePanelExample.h"

#include "engine/scene/SceneObject.h"

namespace salto::UIExample {

void DestroyablePanelExample::Reflect(FieldBuilder<Component>& f) { f.Add("_id", &DestroyablePanelExample::_id); }

Routine DestroyablePanelExample::Show() {
  GetSceneObject().SetActive(true);
  co_return;
}

Routine DestroyablePanelExample::Hide() {
  GetSceneObject().SetActive(false);
  co_return;
}

}  // namespace salto::UIExample
