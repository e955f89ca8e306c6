/*
 * Lets the navigator hold panels that may be destroyed meanwhile, refreshing the remembered id
 * whenever it is read.
 */
#include "modules/ui/PanelRef.h"

#include "engine/scene/Transform.h"

namespace salto::modules::ui {

PanelRef::PanelRef(IPanel* panel) : _panel(panel) {
  // An empty reference keeps the default id 0.
  if (panel != nullptr) _id = panel->Id();
}

std::int32_t PanelRef::Id() const {
  if (const IPanel* panel = _panel.Get()) _id = panel->Id();
  return _id;
}

bool PanelRef::IsAlive() const {
  const SceneObject* object = Object();
  // An object marked for destruction still exists, hence the second test.
  return object != nullptr && !object->IsPendingDestroy();
}

SceneObject* PanelRef::Object() const {
  const IPanel* panel = _panel.Get();
  if (panel == nullptr) return nullptr;
  Transform* transform = panel->GetComponent<Transform>();
  return transform != nullptr ? &transform->GetSceneObject() : nullptr;
}

}  // namespace salto::modules::ui
