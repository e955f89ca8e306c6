#include "game/track/FinishTurn.h"

#include <cmath>

#include "engine/core/Log.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {

bool WalkToward(PlayerHandler& player, const SceneObject& end) {
  Transform& transform = player.GetTransform();
  const Vec3 target = end.GetTransform().Position();
  transform.SetPosition(math::MoveTowards(transform.Position(), target, 0.1f));
  return std::abs(target.z - transform.Position().z) < 1.5f;
}

void TurnTowardBack(PlayerHandler& player, float fraction) {
  Transform& transform = player.GetTransform();
  transform.SetRotation(math::Slerp(transform.Rotation(), math::Euler(0.0f, 180.0f, 0.0f), fraction));
}

void ActivateWinEffects(const Component& zone) {
  const GameManager* manager = GameManager::Instance.Get();
  SceneObject* effects = manager != nullptr ? manager->WinFX() : nullptr;
  if (effects == nullptr) {
    LogError("{} on {}: {}; no win effects are shown", zone.Type().name, zone.GetSceneObject().Path(),
             manager == nullptr ? "no GameManager in the level" : "the GameManager holds no _winFX");
    return;
  }
  effects->SetActive(true);
}

}  // namespace salto::game
