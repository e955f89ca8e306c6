#pragma once
// The developer shortcuts of a level: restart it, or win it at once.

#include "engine/scene/Component.h"

namespace salto::devtools {

/// Button handlers (bound in data) that raise the game events as the game's own
/// buttons and finish zones do. An event without handlers is not raised.
class DebugRestarLevel final : public Component {
  SALTO_COMPONENT(DebugRestarLevel)

 public:
  /// Raises GameEvents::OnRestartGame when it has handlers.
  void OnClick();
  /// Raises GameEvents::OnGameWin when it has handlers.
  void OnClickWin();
};

}  // namespace salto::devtools
