/*
 * Keeps the first live adapter registered; once it is gone, the next one created takes its place.
 */
#include "modules/mediation/Advertising.h"

#include "engine/scene/SceneObject.h"

namespace salto::modules::mediation {

void Advertising::OnCreate() {
  if (!IsAlive(_instance)) {
    _instance = this;
  } else {
    SceneObject::Destroy(&GetSceneObject());
  }
  GetSceneObject().MarkPersistent();
}

}  // namespace salto::modules::mediation
