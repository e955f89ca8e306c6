/*
 * Per-frame steps that end a level: a finish zone calls WalkFrame from its update until it returns
 * true, then its routine calls TurnFrame until it returns false, and RaiseWin comes last. No state
 * is kept here; the walking flag and the elapsed turn time belong to the caller and are changed
 * through references.
 */
#include "game/track/FinishTurn.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/character/Animator.h"
#include "engine/scene/Time.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {

bool WalkToward(PlayerHandler& player, const SceneObject& end) {
  Transform& transform = player.GetTransform();
  const Vec3 target = end.GetTransform().Position();
  transform.SetPosition(math::MoveTowards(transform.Position(), target, 0.1f));
  // Measured after the step and along z alone, so an offset in x or y does not delay arrival: a z
  // gap of 1.55 m shortened by 0.1 m gives 1.45 m and true.
  return std::abs(target.z - transform.Position().z) < 1.5f;
}

void TurnTowardBack(PlayerHandler& player, float fraction) {
  Transform& transform = player.GetTransform();
  transform.SetRotation(math::Slerp(transform.Rotation(), math::Euler(0.0f, 180.0f, 0.0f), fraction));
}

bool WalkFrame(const Component& zone, const Handle<PlayerHandler>& player, const SceneObject* end, bool& walking) {
  PlayerHandler* walker = player.Get();
  if (walker == nullptr || end == nullptr) {
    LogError("{} on {}: {}; the walk stops", zone.Type().name, zone.GetSceneObject().Path(),
             end == nullptr ? "_endPoint is not set" : "the player is gone");
    walking = false;
    return false;
  }
  if (!WalkToward(*walker, *end)) return false;
  if (Animator* animator = walker->GetAnimator()) animator->SetTrigger("Idle");
  walking = false;
  return true;
}

bool TurnFrame(const Handle<PlayerHandler>& player, float& t, float duration) {
  // A duration of 0 ends the turn here, before the division below.
  if (!(t < duration)) return false;
  // The fraction applies to the turn still left, since each slerp starts from the rotation reached
  // so far: 90° left at 0.75 s of 1.5 s becomes 45°. Without a player the time still runs on, so
  // the routine reaches its end.
  if (PlayerHandler* p = player.Get()) TurnTowardBack(*p, t / duration);
  t += Time::DeltaTime();
  return true;
}

void RaiseWin() {
  if (GameEvents::OnGameWin.HasHandlers()) GameEvents::OnGameWin.Raise();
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
