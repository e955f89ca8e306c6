#pragma once
// A button: a tap on it (the pointer goes down and up over it) clicks it when it is
// interactable. A click first calls the handlers set in data (`_onClick`, in list
// order), then the listeners added in code (OnClick(), in subscription order).

#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/MethodBinding.h"
#include "engine/ui/Selectable.h"

namespace salto::ui {

class Button final : public Selectable, public IPointerClickHandler {
  SALTO_COMPONENT(Button)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The click event; listeners live as long as the button unless removed.
  Event<>& OnClick() { return _clicked; }
  /// The handlers set in data.
  const std::vector<MethodBinding>& DataHandlers() const { return _onClick; }
  /// Clicks as a tap does; does nothing when the button is not active or not
  /// interactable.
  void Click();

  void OnPointerClick(const PointerEventData& data) override;

 private:
  std::vector<MethodBinding> _onClick;
  Event<> _clicked;
};

}  // namespace salto::ui
