// PlayerHandler: death (the body handed to the ragdoll, the delayed lose event), the
// floor and ceiling of the track, and the two pushes on the ragdoll's limbs.

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/level/CameraShake.h"
#include "game/level/GameEvents.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {
namespace {

/// How far below the lowest collider of the level she may fall, and above the highest
/// she may rise, before she has left the track for good (metres).
constexpr float kFallBelowTrack = 20.0f;
constexpr float kRiseAboveTrack = 50.0f;

/// The heights of the static colliders below `object`: a rigid body (hers, her ragdoll's
/// limbs, anything that moves) and what it carries are left out.
void CollectHeights(const SceneObject& object, const SceneObject& girl, float& low, float& high) {
  if (&object == &girl || object.GetComponent<RigidBody>() != nullptr) return;
  if (object.GetComponent<Collider>() != nullptr) {
    const float y = object.GetTransform().Position().y;
    low = std::min(low, y);
    high = std::max(high, y);
  }
  for (const SceneObject* child : object.Children()) CollectHeights(*child, girl, low, high);
}

}  // namespace

void PlayerHandler::MeasureTrackHeights() {
  const Scene* scene = GetSceneObject().GetScene();
  if (scene == nullptr) return;
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();
  for (const SceneObject* root : scene->Roots()) CollectHeights(*root, GetSceneObject(), low, high);
  const float own = GetTransform().Position().y;
  _floorY = std::min(low, own) - kFallBelowTrack;
  _ceilingY = std::max(high, own) + kRiseAboveTrack;
}

void PlayerHandler::CheckLeftTrack() {
  if (_state == StatePlayer::Idle || _state == StatePlayer::Win || _state == StatePlayer::Dead) return;
  const float y = GetTransform().Position().y;
  if (y >= _floorY && y <= _ceilingY) return;
  LogInfo("she left the track at height {:.1f} m (the track lies between {:.1f} and {:.1f} m)", y,
          _floorY + kFallBelowTrack, _ceilingY - kRiseAboveTrack);
  NoteDeath(DeathCause::FellOffTrack);
  DeadPlayer(false);
  SetState(StatePlayer::Dead);
}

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
