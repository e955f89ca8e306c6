/*
 * Turns a bar's arrow to match the player's rotation on each frame between activation and
 * deactivation, looking the player up afresh through the game manager every time.
 */
#include "game/track/HorizontalBarObstacle.h"

#include "engine/core/Log.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {

void HorizontalBarObstacle::Reflect(FieldBuilder<Component>& f) { f.Add("_arrowObject", &HorizontalBarObstacle::_arrowObject); }

void HorizontalBarObstacle::OnUpdate() {
  if (!_isActive) return;
  SceneObject* arrow = _arrowObject.Get();
  const GameManager* manager = GameManager::Instance.Get();
  const PlayerHandler* player = manager != nullptr ? manager->PlayerHandler() : nullptr;
  if (arrow == nullptr || player == nullptr) {
    // The flag is not reset, so a lasting gap logs one error instead of one per frame; the arrow
    // follows again once both objects are found.
    if (!_reported) {
      LogError("HorizontalBarObstacle on {}: {}; the arrow stays as it is", GetSceneObject().Path(),
               arrow == nullptr ? "_arrowObject is not set" : "the game manager holds no player");
      _reported = true;
    }
    return;
  }
  arrow->GetTransform().SetRotation(player->GetTransform().Rotation());
}

}  // namespace salto::game
