/*
 * Hands the reflected `_id` to the shared navigator as a plain integer. The liveness test has to
 * come first, because UI::Instance is dereferenced right after it.
 */
#include "examples/OpenPanelButton.h"

#include "engine/core/Log.h"
#include "modules/ui/UI.h"

namespace salto::UIExample {

void OpenPanelButton::Reflect(FieldBuilder<Component>& f) { f.Add("_id", &OpenPanelButton::_id); }

void OpenPanelButton::OpenPanel() {
  using modules::ui::UI;
  if (!IsAlive(UI::Instance)) {
    LogError("OpenPanelButton on \"{}\": no panel navigator is running", GetSceneObject().Name());
    return;
  }
  UI::Instance->Open(static_cast<std::int32_t>(_id), nullptr);
}

}  // namespace salto::UIExample
