#pragma once
// The developer screen's widget switches: one toggle per overlay variant.

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Toggle.h"

namespace salto::devtools {

/// Keeps the toggles in `_toggles` in step with the overlay widgets.
///
/// - Before its first frame: every toggle whose IToggleWidget (a component on the
///   toggle's object, normally EnableDebugPanelWidget) has the variant of an active
///   IPanelWidget in the loaded scenes is switched on; only then are the listeners
///   added, so this start-up selection creates nothing.
/// - Afterwards a toggle switched on calls its IToggleWidget's Show(), switched off its
///   Hide(). A toggle without an IToggleWidget is ignored, at start-up and when it changes.
/// - When destroyed it removes its listeners again.
class SelectWidgetByToggleGroup final : public Component {
  SALTO_COMPONENT(SelectWidgetByToggleGroup)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// What a change of `toggle` does (the listeners call it).
  void ToggleValueChanged(ui::Toggle& toggle);

  void OnStart() override;
  void OnDestroy() override;

 private:
  struct Listener {
    Handle<ui::Toggle> toggle;
    Event<bool>::SubscriptionId id = 0;
  };

  std::vector<Handle<ui::Toggle>> _toggles;
  std::vector<Listener> _listeners;
};

}  // namespace salto::devtools
