#pragma once
// The level's progress bar: how far along the track the girl got (PlayerHandler::
// TrackProgress), as the fill of an image. The gameplay screen shows it at the top while
// she runs; the lose card shows where she fell.

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"

namespace salto::game {

class PlayerHandler;

/// The current level's player (the game manager's), or nullptr. The screens outlive the
/// level, so they ask each time.
const PlayerHandler* LevelPlayer();
/// The progress of the current level's player, 0 without a game manager or player.
float LevelPlayerProgress();

/// On a bar object: each frame it is active (and as it is shown) it sets `_fill`'s fill
/// amount to LevelPlayerProgress().
class TrackProgressBar final : public Component {
  SALTO_COMPONENT(TrackProgressBar)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;
  void OnUpdate() override;

 private:
  void Show();

  Handle<ui::Image> _fill;
  bool _reported = false;
};

}  // namespace salto::game
