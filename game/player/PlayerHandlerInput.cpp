// PlayerHandler: the steering input of each state (one pointer: pressed, held, released).

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "game/player/PlayerHandler.h"
#include "game/track/JumpObstacle.h"

namespace salto::game {

void PlayerHandler::ToInputRotate() {
  const double now = Time::GameTime();
  if (now - _timeSalt < DURATION_SALT) return;  // the lock-out after a launch from a bar
  if (Input::GetPointerDown()) {
    _curentSpeedRotate = _defaultSpeedRotate;
    _timeTap = now;
  } else if (Input::GetPointer()) {
    if (now - _timeTap > _playerSettings->TapDelay()) {
      _curentSpeedRotate = math::Lerp(_curentSpeedRotate, _playerSettings->SpeedRotate(), HoldBlendShare(Time::DeltaTime()));
      SetBool("IsSalt", true);
      SetCapsule(_playerSettings->ColliderHeightDown());
    }
  } else if (Input::GetPointerUp()) {
    SetCapsule(_playerSettings->ColliderHeightUp());
    _curentSpeedRotate = _defaultSpeedRotate;
    SetBool("IsSalt", false);
    if (ActiveRagdoll* ragdoll = _ragdoll.Get()) ragdoll->SetMappingWeight(1.0f);
  } else {
    SetBool("IsSalt", false);
  }
}

void PlayerHandler::ToInputRotateSlide() {
  if (Input::GetPointer()) {
    SetBool("IsSalt", true);
  } else if (Input::GetPointerUp()) {
    SetBool("IsSalt", false);
  }
  // She lies down on her back whatever her entry: the pose she leaves the chute in must
  // not flip on the sign of a few degrees at the entry (an upright entry sits right on
  // that sign). 2% of the way per 60 Hz frame, the same over time at any frame rate.
  Transform& transform = GetTransform();
  const float share = math::ShareOverTime(0.02f, 1.0f / 60.0f, Time::DeltaTime());
  transform.SetRotation(math::Slerp(transform.Rotation(), math::Euler(-90.0f, 0.0f, 0.0f), share));
}

void PlayerHandler::ToInputRotatePipe() {
  if (Input::GetPointer()) {
    SetBool("IsSalt", true);
  } else if (Input::GetPointerUp()) {
    SetBool("IsSalt", false);
  }
  if (GetTransform().Forward().y >= 0.0f) {
    SetBool("IsSlideBottom", true);
  } else {
    SetBool("IsSlide", true);
  }
}

void PlayerHandler::ToInputRotateHorizontal() {
  const Vec3 forward = GetTransform().Forward();
  const float d = glm::dot(math::kForward, forward);
  const bool inWindow = d < 0.855f && d > -0.91f && forward.y > 0.0f;
  if (inWindow) _barLetGoWindowSeen = true;
  // A press in the frame of the grip was made while she was still in the air: it is not a
  // let-go.
  if (!Input::GetPointerDown() || Time::FrameCount() == _gripFrame) return;
  LogInfo("{}", d);
  if (inWindow) {
    JumpObstacle* ramp = jumpObstacle.Get();
    if (ramp == nullptr) {
      LogError("PlayerHandler on {}: let go of a bar whose ramp is gone; she stays on the bar", GetSceneObject().Path());
      return;
    }
    _timeSalt = Time::GameTime();
    SetTrigger("Fly");
    SetState(StatePlayer::Jump);
    ramp->DeactivationObstacle();
    if (IJumpBehavior* jump = _jumpBehavior.Get()) {
      jump->Jump(ramp->SpeedJump(), &GetTransform(), ramp->Destination(), ramp->High(), ramp->IsHorizontalJump());
    }
    if (RigidBody* body = _rigidbodyPlayer.Get()) body->SetKinematic(false);
    _curentSpeedRotate = _playerSettings->SpeedRotateHorizontal() * 0.25f;
    return;
  }
  // A bad posture: she falls off the bar. She swings up and over from facing ahead: a tap
  // before her posture has been inside the let-go window since the grip is too early, one
  // after it too late.
  NoteDeath(_barLetGoWindowSeen ? DeathCause::ReleasedTooLate : DeathCause::ReleasedTooEarly);
  SetRagdollMode(RagdollMode::Active);
  if (ActiveRagdoll* ragdoll = _ragdoll.Get()) LogInfo("{}", ragdoll->LifeStateName());
  DeadPlayer(true);
  SetState(StatePlayer::Dead);
  ToRigidbodyForce();
}

void PlayerHandler::ToRotateHorizontal() {
  const JumpObstacle* ramp = jumpObstacle.Get();
  const Transform* source = ramp != nullptr ? ramp->Source() : nullptr;
  if (source == nullptr) return;
  GetTransform().RotateAround(source->Position(), math::kRight,
                              _eulerAngleVelocity.x * Time::DeltaTime() * _playerSettings->SpeedRotateHorizontal());
}

void PlayerHandler::ToMoveHorizontalBar() {
  const JumpObstacle* ramp = jumpObstacle.Get();
  const Transform* source = ramp != nullptr ? ramp->Source() : nullptr;
  if (source == nullptr) return;
  Transform& transform = GetTransform();
  const Vec3 position = transform.Position();
  // A tenth of the way per 60 Hz frame, the same over time at any frame rate.
  const float share = math::ShareOverTime(0.1f, 1.0f / 60.0f, Time::DeltaTime());
  transform.SetPosition(position + share * (source->Position() - position));
}

}  // namespace salto::game
