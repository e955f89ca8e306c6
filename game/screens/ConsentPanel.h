#pragma once
// The privacy consent screen: shown until the player accepts; accepting stores the
// consent flag (Saves.PrivacyPolicy = 1), which the boot sequence waits for.

#include "engine/scene/Component.h"

namespace salto::game {

class ConsentPanel final : public Component {
  SALTO_COMPONENT(ConsentPanel)

 public:
  /// Hides the screen at once when consent was given in an earlier run.
  void OnActivate() override;
  /// Bound to the accept button.
  void OnAccept();
};

}  // namespace salto::game
