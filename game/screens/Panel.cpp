/*
 * Shows and hides a screen by switching its scene object, in routines that contain no wait.
 */
#include "game/screens/Panel.h"

namespace salto::game {

void Panel::Reflect(FieldBuilder<Component>& f) { f.Add("_id", &Panel::_id); }

Routine Panel::Show() {
  GetSceneObject().SetActive(true);
  co_return;
}

Routine Panel::Hide() {
  GetSceneObject().SetActive(false);
  co_return;
}

}  // namespace salto::game
