/*
 * Hides the object linked through the reflected _button field at start; an empty link is left
 * alone.
 */
#include "devtools/DebugPanelButton.h"

namespace salto::devtools {

void DebugPanelButton::Reflect(FieldBuilder<Component>& f) { f.Add("_button", &DebugPanelButton::_button); }

void DebugPanelButton::OnStart() {
  if (SceneObject* button = _button.Get(); button != nullptr && button->ActiveSelf()) button->SetActive(false);
}

}  // namespace salto::devtools
