#pragma once
// The direction arrow of a horizontal bar: while active it copies the player's world
// rotation every frame.

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/track/IObstacle.h"

namespace salto::game {

/// Reads the player through GameManager::Instance. The arrow's position is never touched;
/// once deactivated it keeps the orientation of the last frame in which it was active.
class HorizontalBarObstacle final : public Component, public IObstacle {
  SALTO_COMPONENT(HorizontalBarObstacle)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The arrow starts following the player.
  void ActivationObstacle() override { _isActive = true; }
  /// The arrow stops following the player.
  void DeactivationObstacle() override { _isActive = false; }
  bool IsCriticalObstacle() const override { return false; }

  bool IsActive() const { return _isActive; }

  void OnUpdate() override;

 private:
  Handle<SceneObject> _arrowObject;
  bool _isActive = false;
  bool _reported = false;  ///< a missing arrow or player was logged
};

}  // namespace salto::game
