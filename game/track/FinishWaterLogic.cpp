/*
 * Runs the pool finish as a timed chain: arrival stores the player and starts two nested delays,
 * the second of which sets `_isFinish`. That flag opens OnUpdate, which walks her until WalkFrame
 * reports arrival and then hands over to the DoRotate routine for the turn and the win.
 */
#include "game/track/FinishWaterLogic.h"

#include "engine/core/Log.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/Time.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"
#include "game/track/FinishTurn.h"

namespace salto::game {

void FinishWaterLogic::Reflect(FieldBuilder<Component>& f) {
  f.Add("TIME_DURATION_COUNT", &FinishWaterLogic::TIME_DURATION_COUNT);
  f.Add("_endPoint", &FinishWaterLogic::_endPoint);
  f.Add("_poolUpPoint", &FinishWaterLogic::_poolUpPoint);
  f.Add("_inWater", &FinishWaterLogic::_inWater);
  f.Add("_outWater", &FinishWaterLogic::_outWater);
}

void FinishWaterLogic::OnStart() {
  // Both splashes are halted at the start, so that they play only once OnFinishGame and its delay
  // call for them.
  if (ParticleSystem* out = _outWater.Get()) out->Stop();
  if (ParticleSystem* in = _inWater.Get()) in->Stop();
}

void FinishWaterLogic::OnFinishGame(PlayerHandler& playerHandler) {
  _playerHandler = &playerHandler;
  if (ParticleSystem* in = _inWater.Get()) in->Play();
  if (Animator* animator = playerHandler.GetAnimator()) animator->SetTrigger("PoolUp");
  DeferredCall::After(0.7f, *this, [this] {
    // Looked up again through the handle, because the player may be gone 0.7 s after arrival; the
    // splash and the next delay go ahead regardless.
    PlayerHandler* player = _playerHandler.Get();
    if (player != nullptr) {
      if (const SceneObject* up = _poolUpPoint.Get()) {
        player->GetTransform().SetPosition(up->GetTransform().Position());
      } else {
        LogError("FinishWaterLogic on {}: _poolUpPoint is not set; she surfaces where she is", GetSceneObject().Path());
      }
    }
    if (ParticleSystem* out = _outWater.Get()) out->Play();
    // Counted from the surfacing, not from arrival: the walk opens 0.7 + 0.8 = 1.5 s after she
    // reaches the pool.
    DeferredCall::After(0.8f, *this, [this] { _isFinish = true; });
  });
}

void FinishWaterLogic::OnUpdate() {
  if (!_isFinish) return;
  // WalkFrame clears `_isFinish` through the reference on the frame it returns true, so the
  // effects and the routine start once per walk.
  if (WalkFrame(*this, _playerHandler, _endPoint.Get(), _isFinish)) {
    ActivateWinEffects(*this);
    StartRoutine(DoRotate());
  }
}

Routine FinishWaterLogic::DoRotate() {
  co_await WaitSeconds{0.4f};
  float t = 0.0f;
  while (TurnFrame(_playerHandler, t, TIME_DURATION_COUNT)) co_await EndOfFrame{};
  RaiseWin();
}

}  // namespace salto::game
