/*
 * Answers questions about the pointer by asking the current UiSystem. Without one, the queries
 * return false, the drag threshold reads 10 pixels and setting it has no effect.
 */
#include "engine/ui/UiInput.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace salto::ui {

bool UiInput::PointerOverInteractable() {
  const UiSystem* ui = UiSystem::Current();
  return ui != nullptr && ui->PointerOverInteractable();
}

bool UiInput::PointerOverUi() {
  const UiSystem* ui = UiSystem::Current();
  // Casts at the pointer's present position, while IsPointerOver relies on the hovered object the
  // system already holds.
  return ui != nullptr && ui->Raycast(Input::PointerPosition()) != nullptr;
}

bool UiInput::IsPointerOver(const SceneObject& object) {
  const UiSystem* ui = UiSystem::Current();
  const SceneObject* hovered = ui != nullptr ? ui->HoveredObject() : nullptr;
  // Asked from the hovered object upwards, so a caption inside a button counts as the button.
  return hovered != nullptr && hovered->IsChildOf(&object);
}

float UiInput::DragThreshold() {
  const UiSystem* ui = UiSystem::Current();
  return ui != nullptr ? ui->DragThreshold() : 10.0f;
}

void UiInput::SetDragThreshold(float pixels) {
  if (UiSystem* ui = UiSystem::Current()) ui->SetDragThreshold(pixels);
}

}  // namespace salto::ui
