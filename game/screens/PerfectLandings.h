#pragma once
// Landing grades on the screens: "Perfect!" pops up on the gameplay screen at each perfect
// arrival (PlayerHandler::PerfectLandings), and the win card shows the level's count.

#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace salto::game {

/// The level player's count of perfect landings, 0 without a game manager or player.
int LevelPerfectLandings();

/// On the gameplay screen, on an object with a CanvasGroup (`_group`) over the "Perfect!"
/// text. Hidden (alpha 0) until the count rises; then fully shown and faded out over
/// `_seconds` of unscaled time. A rise during the fade shows it fully again.
class PerfectLandingPopup final : public Component {
  SALTO_COMPONENT(PerfectLandingPopup)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;
  void OnUpdate() override;

 private:
  void SetAlpha(float alpha);

  Handle<ui::CanvasGroup> _group;
  float _seconds = 0.9f;
  int _seen = 0;
  float _alpha = 0.0f;
};

/// On the win card: each time it is shown, writes `_format` with the level's count of
/// perfect landings in place of "{}" into `_text` ("PERFECT LANDINGS: 3").
class PerfectLandingCount final : public Component {
  SALTO_COMPONENT(PerfectLandingCount)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;

 private:
  Handle<ui::Text> _text;
  std::string _format = "PERFECT LANDINGS: {}";
};

}  // namespace salto::game
