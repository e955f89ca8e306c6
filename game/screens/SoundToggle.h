#pragma once
// The start screen's sound switch: shows and stores Saves.SoundSetting (1 on, 0 off) and
// mutes the sound effects to match.

#include "engine/scene/Component.h"
#include "engine/ui/Toggle.h"

namespace salto::game {

class SoundToggle final : public Component {
  SALTO_COMPONENT(SoundToggle)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;
  void OnDeactivate() override;

  /// Applies the stored setting to the sound effects (called at start-up too).
  static void ApplyStoredSetting();

 private:
  void OnToggled(bool on);

  Handle<ui::Toggle> _toggle;
};

}  // namespace salto::game
