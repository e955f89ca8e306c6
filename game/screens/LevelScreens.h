#pragma once
// The screens a level scene needs. The game keeps one panel navigator for the whole
// process (it persists across scene loads); each level scene carries a LevelScreens that
// makes it from the screens prefab when none is live yet (a level loaded on its own, in a
// test or by --scene), and otherwise opens the level's first screen on the live one, as a
// freshly loaded level must show its start screen again after a restart.

#include <memory>

#include "engine/io/Prefab.h"
#include "engine/scene/Component.h"
#include "game/level/PanelId.h"

namespace salto::game {

class LevelScreens final : public Component {
  SALTO_COMPONENT(LevelScreens)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnCreate() override;

 private:
  std::shared_ptr<Prefab> _screens;       ///< the canvas with the navigator and its panels
  PanelId _initPanelId = PanelId::StartPanel;
};

}  // namespace salto::game
