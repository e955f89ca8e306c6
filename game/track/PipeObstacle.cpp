/*
 * The ride takes two calls: SetRigitbodyMove gives the follower the body and attitude, then
 * ActivationObstacle disables the trigger and plays the same follower. With no follower set, the
 * first logs an error and the second still disables the trigger.
 */
#include "game/track/PipeObstacle.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace salto::game {

void PipeObstacle::Reflect(FieldBuilder<Component>& f) { f.Add("_moveAlongPath", &PipeObstacle::_moveAlongPath); }

void PipeObstacle::OnStart() { _collider = GetComponent<Collider>(); }

void PipeObstacle::SetRigitbodyMove(RigidBody* body, bool isBottom) {
  if (MoveAlongPath* follower = _moveAlongPath.Get()) {
    follower->SetInitPipe(body, isBottom ? StateMovePipe::Bottom : StateMovePipe::Top);
  } else {
    LogError("pipe {}: _moveAlongPath is not set; nobody carries the player", GetSceneObject().Path());
  }
}

void PipeObstacle::ActivationObstacle() {
  if (Collider* trigger = _collider.Get()) trigger->SetEnabled(false);
  if (MoveAlongPath* follower = _moveAlongPath.Get()) follower->PlayPipe();
}

}  // namespace salto::game
