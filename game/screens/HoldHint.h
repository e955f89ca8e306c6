#pragma once
// A hint on the gameplay screen ("hold to flip") that stays until the player first holds
// the screen in this level, then fades out.

#include "engine/scene/Component.h"
#include "engine/ui/CanvasGroup.h"

namespace salto::game {

class HoldHint final : public Component {
  SALTO_COMPONENT(HoldHint)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;
  void OnUpdate() override;

 private:
  Handle<ui::CanvasGroup> _group;  ///< faded out after the first hold
  float _fadeSeconds = 0.4f;
  bool _held = false;
  float _alpha = 1.0f;
};

}  // namespace salto::game
