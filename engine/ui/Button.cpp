#include "engine/ui/Button.h"

namespace salto::ui {

void Button::Reflect(FieldBuilder<Component>& f) {
  Selectable::Reflect(f);
  f.Add("_onClick", &Button::_onClick);
}

void Button::Click() {
  if (!IsActive() || !IsInteractable()) return;
  // Copied: a handler may change the list (or destroy the button).
  const std::vector<MethodBinding> handlers = _onClick;
  const Handle<Component> self(this);
  for (const MethodBinding& binding : handlers) binding.Invoke();
  if (IsAlive(self)) _clicked.Raise();
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

}  // namespace salto::ui
