/*
 * Launches and flies a ballistic-looking arc by overwriting the body's velocity in each physics
 * step. Init has to run first, because it finds the PlayerHandler whose body and animator are
 * used. Jump validates its input, stores the arc and sets _isJump; OnPhysicsStep flies it until
 * the destination is passed, and Deactivate ends it early. Gravity is off from the launch until
 * one of those two ends gives it back.
 */
#include "game/player/JumpPhysics.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {
namespace {

Vec3 Horizontal(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

}  // namespace

void JumpPhysics::Reflect(FieldBuilder<Component>& f) { f.Add("jumpSecondPartTime", &JumpPhysics::jumpSecondPartTime); }

void JumpPhysics::Init(float force) {
  _speed = force;
  _playerHandler = GetComponent<PlayerHandler>();
}

void JumpPhysics::Jump(float force, Transform* source, Transform* destination, Transform* high, bool isXoffset) {
  if (source == nullptr || destination == nullptr || high == nullptr) {
    LogError("JumpPhysics on {}: a jump needs a source, a destination and a high marker ({} missing); no arc starts",
             GetSceneObject().Path(), source == nullptr ? "source" : destination == nullptr ? "destination" : "high");
    return;
  }
  PlayerHandler* player = _playerHandler.Get();
  RigidBody* body = player != nullptr ? player->GetRigidbody() : nullptr;
  if (body == nullptr) {
    LogError("JumpPhysics on {}: no player with a root body (Init was not called); no arc starts", GetSceneObject().Path());
    return;
  }
  const Vec3 here = GetTransform().Position();
  Vec3 endPos = destination->Position();
  // The distance below is measured to the x the marker will have once it is moved, so the checks
  // judge the arc that is really flown.
  if (isXoffset) endPos.x = here.x;
  const Vec3 startPos = source->Position();
  const Vec3 vh = Horizontal(endPos - startPos);
  const float ds = glm::length(vh);
  // The arc divides by the distance and the speed: the level check reports such ramps,
  // the running game skips the launch.
  if (!(ds > 0.0f) || !std::isfinite(ds) || !(force > 0.0f) || !std::isfinite(force)) {
    LogError("JumpPhysics on {}: the jump to {} cannot be flown (horizontal distance {}, speed {}); no arc starts",
             GetSceneObject().Path(), destination->GetSceneObject().Path(), ds, force);
    return;
  }

  // Nothing is stored or moved before this point, so a refused launch leaves an arc already in
  // flight untouched.
  _speed = force;
  _source = source;
  if (isXoffset) {
    Vec3 moved = destination->Position();
    moved.x = here.x;
    destination->SetPosition(moved);
  } else {
    _destination = destination;
  }
  _high = high;
  _startPos = startPos;
  _endPos = endPos;
  _h = high->Position().y - _startPos.y;
  const Vec3 v = _endPos - _startPos;
  _ds = ds;
  _dh = v.y;
  _dirXZ = vh / ds;
  GetTransform().SetPosition(Vec3(isXoffset ? here.x : _startPos.x, _startPos.y, _startPos.z));
  isJumpSecondPart = false;
  // If jumpSecondPartTime is longer than the flight, l is negative: distance 1, speed 10 and 0.2 s
  // give -1, and the landing is logged in the first step.
  l = _speed * (_ds / _speed - jumpSecondPartTime) / _ds;
  isGrounding = false;
  body->SetUseGravity(false);
  // A launch from one flight straight into the next does not fire the trigger again. This relies
  // on the caller changing the state to Jump only after this call.
  if (player->GetState() != StatePlayer::Jump) {
    if (Animator* animator = player->GetAnimator()) animator->SetTrigger("Jump");
  }
  _isJump = true;
}

void JumpPhysics::Deactivate() {
  _isJump = false;
  PlayerHandler* player = _playerHandler.Get();
  if (RigidBody* body = player != nullptr ? player->GetRigidbody() : nullptr) body->SetUseGravity(true);
}

// With start 0, h 3 and dh 1, z = 0.5 gives 0.5 + 2.5 = 3 and z = 1 gives 1. When dh is not 0 the
// top lies slightly off the midpoint, towards the higher end.
float JumpPhysics::TargetY(float z) const { return _startPos.y + z * _dh + 4.0f * z * (1.0f - z) * (_h - _dh / 2.0f); }

void JumpPhysics::OnPhysicsStep() {
  if (!_isJump) return;
  PlayerHandler* player = _playerHandler.Get();
  RigidBody* body = player != nullptr ? player->GetRigidbody() : nullptr;
  if (body == nullptr) {
    _isJump = false;
    return;
  }
  const Vec3 position = GetTransform().Position();
  const float z = glm::length(Horizontal(position - _startPos)) / _ds;
  const float targetY = TargetY(z);
  const float step = Time::DeltaTime();
  // A body at height 1.0 with a target of 1.1 and a step of 0.02 s gets 5 m/s upwards.
  body->SetVelocity(Vec3(0.0f, (targetY - body->Position().y) / step, 0.0f) + _speed * _dirXZ);
  if (z > l && !isJumpSecondPart) {
    isJumpSecondPart = true;
    LogInfo("LandingAnimation");
  }
  // The velocity set just above stays on the body, so she goes on from the arc's last speed when
  // gravity takes over.
  if (z > 1.0f && !isGrounding) {
    isGrounding = true;
    body->SetUseGravity(true);
    _isJump = false;
    LogInfo("Ground");
  }
}

}  // namespace salto::game
