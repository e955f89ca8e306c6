#pragma once
// A debug-panel button that this game does not use: it hides its button at start.

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace salto::devtools {

/// Before its first frame deactivates `_button` if it is active. ShowDebugPanel() (the
/// button handler) has no effect in this game.
class DebugPanelButton final : public Component {
  SALTO_COMPONENT(DebugPanelButton)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  /// Does nothing: there is no separate debug panel to show.
  void ShowDebugPanel() {}

  void OnStart() override;

 private:
  Handle<SceneObject> _button;
};

}  // namespace salto::devtools
