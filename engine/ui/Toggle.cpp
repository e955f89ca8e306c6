/*
 * Holds an on/off value, shows it through the checkmark's alpha and reports changes. A click goes
 * through SetIsOn, which stores the value and updates the checkmark before anyone is told, so
 * handlers see the new state.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace salto::ui {

void Toggle::Reflect(FieldBuilder<Component>& f) {
  Selectable::Reflect(f);
  f.Add("_isOn", &Toggle::_isOn);
  f.Add("_graphic", &Toggle::_graphic);
  f.Add("_onValueChanged", &Toggle::_onValueChanged);
}

Graphic* Toggle::Checkmark() const { return _graphic.Get(); }

void Toggle::SetIsOnWithoutNotify(bool on) {
  _isOn = on;
  ShowCheckmark();
}

void Toggle::SetIsOn(bool on) {
  if (on == _isOn) return;
  SetIsOnWithoutNotify(on);
  // The list is copied and a handle taken because a handler may change the list or destroy this
  // toggle; members are touched afterwards only if it is still alive.
  const std::vector<MethodBinding> handlers = _onValueChanged;
  const Handle<Component> self(this);
  for (const MethodBinding& binding : handlers) binding.Invoke(on);
  if (IsAlive(self)) _valueChanged.Raise(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsActive() && IsInteractable()) SetIsOn(!_isOn);
}

void Toggle::OnCreate() {
  Selectable::OnCreate();
  // The starting value did not pass through a setter, so the checkmark is matched to it here.
  ShowCheckmark();
}

void Toggle::ShowCheckmark() {
  if (Graphic* checkmark = _graphic.Get()) {
    Color tint = checkmark->Tint();
    tint.a = _isOn ? 1.0f : 0.0f;
    checkmark->SetTint(tint);
  }
}

}  // namespace salto::ui
