#pragma once
// Base of the UI controls that react to the pointer (Button, Toggle): whether they are
// interactable, and the tint of their target graphic for the normal, pressed and
// disabled states. A control is interactable when its own flag is set and no canvas
// group above it says otherwise. It shows pressed while the pointer that went down on
// it is down over it.

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

namespace salto::ui {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  SALTO_COMPONENT(Selectable)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The own flag and every canvas group above (up to one that ignores its parents).
  bool IsInteractable() const;
  void SetInteractable(bool interactable);
  /// The graphic that shows the state (default: the first graphic on the object).
  Graphic* TargetGraphic() const;
  /// True while pressed (see above).
  bool IsPressed() const;

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDeactivate() override;

 protected:
  /// Applies the tint of the current state to the target graphic.
  void UpdateTint();

  bool _interactable = true;
  Handle<Graphic> _targetGraphic;
  Color _normalColor = Color::White();
  Color _pressedColor = Color::FromBytes(200, 200, 200);
  Color _disabledColor = Color::FromBytes(200, 200, 200, 128);

 private:
  bool _pointerDown = false;
};

}  // namespace salto::ui
