#include "game/track/FinishLineLogic.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/Time.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"
#include "game/track/FinishTurn.h"

namespace salto::game {

void FinishLineLogic::Reflect(FieldBuilder<Component>& f) {
  f.Add("TIME_DURATION_COUNT", &FinishLineLogic::TIME_DURATION_COUNT);
  f.Add("_endPoint", &FinishLineLogic::_endPoint);
}

void FinishLineLogic::OnFinishGame(PlayerHandler& playerHandler) {
  if (Animator* animator = playerHandler.GetAnimator()) animator->SetTrigger("Ground");
  ActivateWinEffects(*this);
  const Handle<PlayerHandler> player = &playerHandler;
  DeferredCall::After(0.5f, *this, [this, player] {
    _isFinish = true;
    _playerHandler = player;
    if (PlayerHandler* p = player.Get()) {
      if (Animator* animator = p->GetAnimator()) animator->SetTrigger("Walk");
    }
  });
}

void FinishLineLogic::OnUpdate() {
  if (!_isFinish) return;
  PlayerHandler* player = _playerHandler.Get();
  const SceneObject* end = _endPoint.Get();
  if (player == nullptr || end == nullptr) {
    LogError("FinishLineLogic on {}: {}; the walk stops", GetSceneObject().Path(),
             end == nullptr ? "_endPoint is not set" : "the player is gone");
    _isFinish = false;
    return;
  }
  if (WalkToward(*player, *end)) {
    if (Animator* animator = player->GetAnimator()) animator->SetTrigger("Idle");
    _isFinish = false;
    StartRoutine(DoRotate());
  }
}

Routine FinishLineLogic::DoRotate() {
  const Handle<PlayerHandler> player = _playerHandler;
  float t = 0.0f;
  while (t < TIME_DURATION_COUNT) {
    if (PlayerHandler* p = player.Get()) TurnTowardBack(*p, t / TIME_DURATION_COUNT);
    t += Time::DeltaTime();
    co_await EndOfFrame{};
  }
  if (GameEvents::OnGameWin.HasHandlers()) GameEvents::OnGameWin.Raise();
}

}  // namespace salto::game
