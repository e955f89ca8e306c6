#pragma once
// Sequence steps that talk to the screens and the stored consent flag.

#include "game/level/PanelId.h"
#include "game/sequences/ISequence.h"

namespace salto::game {

/// Opens a screen through the navigator, then waits one frame.
class OpenPanel final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  PanelId _panelId = PanelId::StartPanel;
};

/// Waits until the player has accepted the privacy policy (the stored flag reads exactly
/// 1); one frame when it already does. It never writes the flag.
class ShowPrivacyPolicy final : public ISequence {
 public:
  void Init() override {}
  Routine Do() override;
};

}  // namespace salto::game
