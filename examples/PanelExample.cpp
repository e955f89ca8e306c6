/*
 * Shows and hides a panel through SetActive on its scene object, in routines without a suspension
 * point of their own.
 */
#include "examples/PanelExample.h"

#include "engine/scene/SceneObject.h"

namespace salto::UIExample {

void PanelExample::Reflect(FieldBuilder<Component>& f) { f.Add("_id", &PanelExample::_id); }

Routine PanelExample::Show() {
  GetSceneObject().SetActive(true);
  co_return;
}

Routine PanelExample::Hide() {
  GetSceneObject().SetActive(false);
  co_return;
}

}  // namespace salto::UIExample
