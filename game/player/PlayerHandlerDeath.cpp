// PlayerHandler: death (the body handed to the ragdoll, the delayed lose event) and the
// two pushes on the ragdoll's limbs.

#include "engine/core/Log.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/Time.h"
#include "game/level/CameraShake.h"
#include "game/level/GameEvents.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {

void PlayerHandler::DeadPlayer(bool isShake) {
  if (IJumpBehavior* jump = _jumpBehavior.Get()) jump->Deactivate();
  if (RigidBody* body = _rigidbodyPlayer.Get()) {
    body->SetVelocity(Vec3(0.0f));
    body->SetAngularVelocity(Vec3(0.0f));
    body->SetConstraints(BodyConstraints::FreezeRotation);
  }
  if (Animator* animator = _aniamtor.Get()) animator->SetEnabled(false);
  if (ActiveRagdoll* ragdoll = _ragdoll.Get()) {
    ragdoll->SetPinWeight(0.3f);
    ragdoll->SetMuscleWeight(0.3f);
    ragdoll->SetMappingWeight(0.98f);
  }
  if (isShake) {
    if (CameraShake* shake = CameraShake::Instance.Get()) {
      shake->ShakeCamera(5.0f, 0.1f);
    } else {
      LogError("PlayerHandler on {}: no CameraShake in the level to shake the camera on her death", GetSceneObject().Path());
    }
  }
  if (!_loseAction) {
    _loseAction = [] {
      if (GameEvents::OnGameLose.HasHandlers()) GameEvents::OnGameLose.Raise();
    };
  }
  DeferredCall::After(3.0f, *this, _loseAction);
}


void PlayerHandler::ToRigidbodyForce() {
  // The force (N) for one step; 1800.0001 as a float is one unit in the last place above 1800.
  const Vec3 push(0.0f, 2100.0f, 1800.0001f);
  for (const Handle<RigidBody>& handle : _rigidbodyMuscles) {
    if (RigidBody* limb = handle.Get()) {
      limb->SetVelocity(Vec3(0.0f));
      limb->AddForce(push, ForceMode::Force);
    }
  }
  if (RigidBody* body = _rigidbodyPlayer.Get()) body->AddForce(Vec3(0.0f, 30.0f, 0.0f), ForceMode::Force);
}

void PlayerHandler::ToRigidbodyForceTorus() {
  const Vec3 dir = math::SafeNormalize(Vec3(0.0f, 0.0f, GetTransform().Forward().y));
  for (const Handle<RigidBody>& handle : _rigidbodyMuscles) {
    if (RigidBody* limb = handle.Get()) {
      limb->SetVelocity(Vec3(0.0f));
      limb->AddForce(0.5f * dir, ForceMode::VelocityChange);
      limb->AddForce(Vec3(0.0f, 0.1f, 0.0f), ForceMode::VelocityChange);
    }
  }
}

}  // namespace salto::game
