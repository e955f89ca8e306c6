#pragma once
// A pipe: the obstacle whose trigger the player enters; it hands her body to its path
// follower and starts the ride.

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "game/track/IObstacle.h"
#include "game/track/MoveAlongPath.h"

namespace salto::game {

class PipeObstacle final : public Component, public IObstacle {
  SALTO_COMPONENT(PipeObstacle)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Hands the body to the follower: attitude Bottom when `isBottom`, else Top.
  void SetRigitbodyMove(RigidBody* body, bool isBottom);
  /// Switches the trigger off and starts the ride.
  void ActivationObstacle() override;
  void DeactivationObstacle() override {}
  bool IsCriticalObstacle() const override { return false; }

  /// The pipe's path follower, or nullptr.
  MoveAlongPath* GetMoveAlongPath() const { return _moveAlongPath.Get(); }

  void OnStart() override;

 private:
  Handle<MoveAlongPath> _moveAlongPath;
  Handle<Collider> _collider;
};

}  // namespace salto::game
