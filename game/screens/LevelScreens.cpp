#include "game/screens/LevelScreens.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "modules/ui/UI.h"

namespace salto::game {

void LevelScreens::Reflect(FieldBuilder<Component>& f) {
  f.Add("_screens", &LevelScreens::_screens);
  f.Add("_initPanelId", &LevelScreens::_initPanelId);
}

void LevelScreens::OnCreate() {
  if (IsAlive(modules::ui::UI::Instance)) {
    modules::ui::UI::Instance->Open(static_cast<std::int32_t>(_initPanelId), nullptr);
    return;
  }
  if (_screens == nullptr) {
    LogError("LevelScreens on {}: no screens prefab is set and no navigator is loaded", GetSceneObject().Path());
    return;
  }
  // A root of the persistent scene: the navigator marks itself persistent anyway, and the
  // screens must not belong to this level.
  if (_screens->Instantiate(nullptr) == nullptr) {
    LogError("LevelScreens on {}: the screens prefab {} did not build", GetSceneObject().Path(), _screens->AssetPath());
  }
  // Screens without their navigator never open the start screen: no level could start.
  if (!IsAlive(modules::ui::UI::Instance)) {
    if (const Scene* scene = GetSceneObject().GetScene()) {
      Engine::Get().ReportUnplayableScene(
          *scene, fmt::format("LevelScreens on {}: the screens prefab {} holds no panel navigator (UI); no screen can open",
                              GetSceneObject().Path(), _screens->AssetPath()));
    }
  }
}

}  // namespace salto::game
