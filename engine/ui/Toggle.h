#pragma once
// A toggle: a tap on it (when interactable) flips IsOn. Every change of IsOn made
// through the tap or SetIsOn calls the data handlers (`_onValueChanged`, with the new
// value for methods that take a bool) and then the listeners of OnValueChanged().
// The checkmark graphic is shown while on and hidden while off.

#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/MethodBinding.h"
#include "engine/ui/Selectable.h"

namespace salto::ui {

class Graphic;

class Toggle final : public Selectable, public IPointerClickHandler {
  SALTO_COMPONENT(Toggle)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  bool IsOn() const { return _isOn; }
  /// Sets the value; when it changes, the handlers and listeners hear of it.
  void SetIsOn(bool on);
  /// Sets the value without telling anyone (start-up selection).
  void SetIsOnWithoutNotify(bool on);
  Event<bool>& OnValueChanged() { return _valueChanged; }
  /// The checkmark, or nullptr.
  Graphic* Checkmark() const;

  void OnPointerClick(const PointerEventData& data) override;
  void OnCreate() override;

 private:
  void ShowCheckmark();

  bool _isOn = true;
  Handle<Graphic> _graphic;
  std::vector<MethodBinding> _onValueChanged;
  Event<bool> _valueChanged;
};

}  // namespace salto::ui
