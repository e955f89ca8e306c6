#pragma once
// The water pool: takes any arriving player over (a bad arrival still wins), lets her
// surface at the pool-up point, moves her to the end point, turns her around and raises
// the win event.

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "game/track/IFinish.h"

namespace salto::game {

/// Arrival: the splash in and "PoolUp"; 0.7 s later she is placed at `_poolUpPoint` with
/// the splash out; 0.8 s after that the move to `_endPoint` starts (at most 0.1 m per
/// frame). Once her z is within 1.5 m of the end point's: "Idle", the win effects on, a
/// pause of 0.4 s, the turn of TIME_DURATION_COUNT seconds, then GameEvents::OnGameWin.
class FinishWaterLogic final : public Component, public IFinish {
  SALTO_COMPONENT(FinishWaterLogic)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  void OnFinishGame(PlayerHandler& playerHandler) override;
  bool IsDead() const override { return false; }

  bool IsFinish() const { return _isFinish; }

  void OnStart() override;
  void OnUpdate() override;

  /// Length of the turn-around in seconds.
  float TIME_DURATION_COUNT = 1.5f;

 private:
  Routine DoRotate();

  Handle<SceneObject> _endPoint;
  Handle<SceneObject> _poolUpPoint;
  Handle<ParticleSystem> _inWater;
  Handle<ParticleSystem> _outWater;
  bool _isFinish = false;
  Handle<PlayerHandler> _playerHandler;
};

}  // namespace salto::game
