#pragma once
// The finish line on the ground: takes a winning player over, walks her to the end point,
// turns her to face back down the track and raises the win event.

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "game/track/IFinish.h"

namespace salto::game {

/// Arrival: her jump arc ends and her body stops (a fall keeps its speed down), "Ground"
/// on her animation controller and the game manager's win effects on;
/// 0.5 s later "Walk" and the walk starts. Each frame of the walk moves her at most
/// 0.1 m toward `_endPoint` (per frame, not scaled by time); once her z is within 1.5 m
/// of the end point's she gets "Idle" and turns for TIME_DURATION_COUNT seconds, then
/// GameEvents::OnGameWin is raised (if it has handlers).
class FinishLineLogic final : public Component, public IFinish {
  SALTO_COMPONENT(FinishLineLogic)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  void OnFinishGame(PlayerHandler& playerHandler) override;
  bool IsDead() const override { return true; }

  /// The walk to the end point is running.
  bool IsFinish() const { return _isFinish; }

  void OnUpdate() override;

  /// Length of the turn-around in seconds.
  float TIME_DURATION_COUNT = 1.5f;

 private:
  Routine DoRotate();

  Handle<SceneObject> _endPoint;
  bool _isFinish = false;
  Handle<PlayerHandler> _playerHandler;
};

}  // namespace salto::game
