/*
 * Decides whether a control can be used and whether it looks pressed, and tints its target graphic
 * to match. Pointer events only set or clear a flag and refresh the tint; the state itself is
 * worked out anew at each update, so a change in a canvas group shows without any event.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiInput.h"

namespace salto::ui {

void Selectable::Reflect(FieldBuilder<Component>& f) {
  f.Add("_interactable", &Selectable::_interactable);
  f.Add("_targetGraphic", &Selectable::_targetGraphic);
  f.Add("_normalColor", &Selectable::_normalColor);
  f.Add("_pressedColor", &Selectable::_pressedColor);
  f.Add("_disabledColor", &Selectable::_disabledColor);
}

bool Selectable::IsInteractable() const {
  if (!_interactable) return false;
  for (const SceneObject* o = &GetSceneObject(); o != nullptr; o = o->Parent()) {
    bool stop = false;
    for (const CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
      if (!group->IsActive()) continue;
      if (!group->Interactable()) return false;
      // Collected rather than acted on at once, so that the other groups on the same object can
      // still forbid interaction.
      stop = stop || group->IgnoreParentGroups();
    }
    if (stop) break;
    if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas != nullptr && canvas->IsRootCanvas()) break;
  }
  return true;
}

void Selectable::SetInteractable(bool interactable) {
  _interactable = interactable;
  UpdateTint();
}

Graphic* Selectable::TargetGraphic() const { return _targetGraphic.Get(); }

bool Selectable::IsPressed() const {
  // The flag outlives the pointer sliding off, so sliding back on shows the control pressed again.
  return _pointerDown && IsInteractable() && UiInput::IsPointerOver(GetSceneObject());
}

void Selectable::OnPointerDown(const PointerEventData&) {
  _pointerDown = true;
  UpdateTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  _pointerDown = false;
  UpdateTint();
}

void Selectable::OnCreate() {
  // A graphic that is already set is kept.
  if (!_targetGraphic.IsSet()) _targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnUpdate() { UpdateTint(); }

void Selectable::OnDeactivate() {
  // Without this, a control deactivated in mid-press could come back with the press still held.
  _pointerDown = false;
  UpdateTint();
}

void Selectable::UpdateTint() {
  Graphic* target = _targetGraphic.Get();
  if (target == nullptr) return;
  if (!IsInteractable()) {
    target->SetTint(_disabledColor);
  } else {
    target->SetTint(IsPressed() ? _pressedColor : _normalColor);
  }
}

}  // namespace salto::ui
