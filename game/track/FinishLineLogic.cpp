#include "game/track/FinishLineLogic.h"

#include <algorithm>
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
  // She comes in at the speed of her flight and the deck behind the line is short: the
  // line stops her (the arc ends, she keeps only a fall onto the deck), and the walk
  // alone moves her on.
  if (IJumpBehavior* jump = playerHandler.GetJumpBehavior()) jump->Deactivate();
  if (RigidBody* body = playerHandler.GetRigidbody()) {
    body->SetVelocity(Vec3(0.0f, std::min(0.0f, body->Velocity().y), 0.0f));
  }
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
  if (WalkFrame(*this, _playerHandler, _endPoint.Get(), _isFinish)) {
    StartRoutine(DoRotate());
  }
}

Routine FinishLineLogic::DoRotate() {
  float t = 0.0f;
  while (TurnFrame(_playerHandler, t, TIME_DURATION_COUNT)) co_await EndOfFrame{};
  RaiseWin();
}

}  // namespace salto::game
