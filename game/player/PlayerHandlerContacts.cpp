// PlayerHandler: contacts of her body with the track's trigger volumes and ring frames.

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/Time.h"
#include "game/level/CameraShake.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"
#include "game/track/IFinish.h"
#include "game/track/IObstacle.h"
#include "game/track/JumpObstacle.h"
#include "game/track/PipeObstacle.h"
#include "game/track/SlideObstacle.h"
#include "game/track/TorusObstacle.h"

namespace salto::game {
namespace {

// Logs the missing manager and still returns nullptr; callers then skip only the camera change and
// carry on with the contact.
GameManager* Manager(const PlayerHandler& player, const char* what) {
  GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) {
    LogError("PlayerHandler on {}: no GameManager in the level for {}", player.GetSceneObject().Path(), what);
  }
  return manager;
}

}  // namespace

// Sorts an entry by what the touched object carries. Obstacles come first: pipe, then ramp or bar,
// then the rest, which share one activation call. A finish zone is looked for only on an object
// without an IObstacle. Each branch judges her posture before it changes the state, because
// GradeArrival and the jump arc both read the state she came in with.
void PlayerHandler::OnTriggerEnter(Collider& other) {
  if (_state == StatePlayer::Win || _state == StatePlayer::Dead) return;
  SceneObject& object = other.GetSceneObject();
  Transform& transform = GetTransform();
  RigidBody* body = _rigidbodyPlayer.Get();
  ActiveRagdoll* ragdoll = _ragdoll.Get();

  if (IObstacle* obstacle = object.GetComponent<IObstacle>()) {
    LogInfo("Obstacle Trigger");

    if (auto* pipe = dynamic_cast<PipeObstacle*>(obstacle)) {
      // Taken before the pipe is given the body. Apart from the log it only selects which slide
      // animation plays.
      const float u = glm::dot(math::kUp, transform.Up());
      LogInfo("{}", u);
      LogInfo("{}", math::ToString(transform.Forward()));
      SetState(StatePlayer::Pipe);
      if (GameManager* manager = Manager(*this, "the pipe camera")) manager->OnPipeCamera();
      // One attitude for every entry: the ride's pose, and so her pose as she leaves the
      // pipe, must not flip on the sign of how upright she came in (a few degrees either
      // side of lying flat used to give opposite exits).
      pipe->SetRigitbodyMove(body, false);
      if (ragdoll != nullptr) {
        ragdoll->SetMappingWeight(0.1f);
        ragdoll->SetMode(RagdollMode::Kinematic);
      }
      if (u > 0.0f) {
        SetBool("IsSlideBottom", true);
      } else {
        SetBool("IsSlide", true);
      }
      pipe->ActivationObstacle();
      return;
    }

    if (auto* ramp = dynamic_cast<JumpObstacle*>(obstacle)) {
      // In a flight this ramp (or bar) launched, an entry of its volume is her own capsule
      // changing size (a tuck or a stretch) inside it, not a new arrival: the ramp judged
      // her posture once, when she came.
      if (_state == StatePlayer::Jump && ramp == jumpObstacle.Get()) return;
      if (GameManager* manager = Manager(*this, "the default camera")) manager->OnDefaultCamera();
      SetBool("IsSlide", false);
      SetBool("IsSlideBottom", false);
      // Remembered before she is judged, so that the test above recognises this ramp during the
      // flight it launches.
      jumpObstacle = ramp;
      const Vec3 forward = transform.Forward();
      const float d = glm::dot(math::kForward, forward);

      // d is the cosine of the angle between her forward axis and the track's, so below -0.8 means
      // within about 37 degrees of facing straight back. The rule holds for ramps that ask for the
      // angle check, not for bars, and only in game mode 1.
      if (d < -0.8f && ramp->DeltaAngle() && !ramp->IsHorizontalJump() && GameSettings().PlayGameMode() == 1) {
        NoteDeath(DeathCause::FacingBackwards);
        ramp->ActivationObstacle();
        ramp->OnDeadPlayer();
        DeadPlayer(true);
        SetState(StatePlayer::Dead);
        // The throw comes after DeadPlayer because limbs that are still kinematic ignore it.
        ToRigidbodyForce();
        return;
      }

      if (!ramp->IsHorizontalJump()) {
        GradeArrival();
        SetRagdollMode(RagdollMode::Kinematic);
        if (IJumpBehavior* jump = _jumpBehavior.Get()) {
          // Her own transform is the source, so the arc starts where she is and no jump to a
          // marker is seen. The call stands before SetState(StatePlayer::Jump) because JumpPhysics
          // fires the "Jump" trigger only when she is not yet in that state.
          jump->Jump(ramp->SpeedJump(), &transform, ramp->Destination(), ramp->High(), false);
        }
        SetTrigger("Group");
        if (GameManager* manager = Manager(*this, "the launch camera")) manager->OnStopCamera();
        SetBool("IsSlide", false);
        SetState(StatePlayer::Jump);
        ramp->ActivationObstacle();
        ramp->SetIsDead(true);
        return;
      }

      LogInfo("{} {}", d, math::ToString(forward));
      ramp->Deactive();
      // She grips only coming in within about 45 degrees of facing ahead, nose up or down.
      if (d < 0.7f) {
        NoteDeath(DeathCause::BadGrip);
        DeadPlayer(true);
        SetState(StatePlayer::Dead);
        return;
      }
      GradeArrival();
      ramp->ActivationObstacle();
      SetRagdollMode(RagdollMode::Kinematic);
      SetTrigger("Bar");
      // On the bar she is moved by code in the physics steps, so the body must not answer to
      // gravity or forces. Leaving the bar's volume makes it dynamic again in OnTriggerExit.
      if (body != nullptr) {
        body->SetUseGravity(false);
        body->SetKinematic(true);
      }
      _gripFrame = Time::FrameCount();
      // Cleared on each grip, so what was seen on an earlier bar does not count for this one.
      _barLetGoWindowSeen = false;
      SetState(StatePlayer::RotateHorizontal);
      return;
    }

    obstacle->ActivationObstacle();
    if (dynamic_cast<SlideObstacle*>(obstacle) != nullptr) {
      SetState(StatePlayer::Slide);
      if (ragdoll != nullptr) {
        ragdoll->SetMappingWeight(1.0f);
        ragdoll->SetPinWeight(0.7f);
        ragdoll->SetMuscleDamper(0.7f);
      }
      // Both factors go to 0, since the air spin multiplies by the current one and the resting one
      // would otherwise still hold a turning value. OnTriggerExit puts the resting factor back.
      _curentSpeedRotate = 0.0f;
      _defaultSpeedRotate = 0.0f;
    } else if (auto* ring = dynamic_cast<TorusObstacle*>(obstacle)) {
      const std::int32_t outfit = ring->GetMesh();
      const SwitchSkins* table = _skinsSwitch.Get();
      // The sign is tested before the cast to an unsigned type. With 5 outfits, 4 is accepted and
      // 5 is refused. A ring changes her outfit but not her state.
      if (table == nullptr || outfit < 0 || static_cast<std::size_t>(outfit) >= table->Skins().size()) {
        LogError("ring {} gives outfit {}, which the skin table of {} does not hold ({} outfits); the outfit stays",
                 object.Path(), outfit, GetSceneObject().Path(), table != nullptr ? table->Skins().size() : 0);
      } else {
        SelectedSkin(outfit);
      }
    }
    return;
  }

  if (IFinish* finish = object.GetComponent<IFinish>()) {
    const float d = glm::dot(math::kForward, transform.Forward());
    LogInfo("{}", d);
    // Below 0.4 she is more than about 66 degrees away from facing ahead, which is fatal only at a
    // finish zone that has its death rule switched on.
    if (d < 0.4f && finish->IsDead()) {
      NoteDeath(DeathCause::BadLanding);
      DeadPlayer(true);
      SetState(StatePlayer::Dead);
      return;
    }
    // Graded while the state is still that of the arrival; after SetState(StatePlayer::Win) it
    // would count nothing.
    GradeArrival();
    SetCapsule(_playerSettings->ColliderHeightUp());
    if (body != nullptr) {
      // The remaining spin is stopped and rotation frozen before she is set upright, so that
      // physics does not turn her out of the pose again.
      body->SetAngularVelocity(Vec3(0.0f));
      body->SetConstraints(BodyConstraints::FreezeRotation);
    }
    SetRagdollMode(RagdollMode::Kinematic);
    transform.SetRotation(math::Identity());
    SetState(StatePlayer::Win);
    // Called last, so the finish zone meets her already in Win, upright and with TrackProgress at
    // 1.
    finish->OnFinishGame(*this);
  }
}

// Pushes her along a slide with two forces: one towards the end marker, its direction worked out
// anew from her position on each call, and one straight down that keeps her pressed to the
// surface. Objects that are no slide are passed over.
void PlayerHandler::OnTriggerStay(Collider& other) {
  auto* slide = dynamic_cast<SlideObstacle*>(other.GetSceneObject().GetComponent<IObstacle>());
  if (slide == nullptr) return;
  RigidBody* body = _rigidbodyPlayer.Get();
  const SceneObject* end = slide->EndSlide();
  if (body == nullptr) return;
  if (end == nullptr) {
    LogError("slide {} has no _endSlide; the player is not pushed along it", other.GetSceneObject().Path());
    return;
  }
  const Vec3 toEnd = math::SafeNormalize(end->GetTransform().Position() - GetTransform().Position());
  body->AddForce(slide->SpeedSlide() * toEnd, ForceMode::Force);
  body->AddForce(slide->SpeedSlideDown() * Vec3(0.0f, -1.0f, 0.0f), ForceMode::Force);
}

// Undoes what the matching entry set up, after telling the obstacle that she has left. Pipes and
// rings get only that call here.
void PlayerHandler::OnTriggerExit(Collider& other) {
  IObstacle* obstacle = other.GetSceneObject().GetComponent<IObstacle>();
  if (obstacle == nullptr) return;
  obstacle->DeactivationObstacle();
  RigidBody* body = _rigidbodyPlayer.Get();
  if (dynamic_cast<SlideObstacle*>(obstacle) != nullptr) {
    if (ActiveRagdoll* ragdoll = _ragdoll.Get()) {
      ragdoll->SetMappingWeight(0.4f);
      ragdoll->SetPinWeight(0.9f);
      ragdoll->SetMuscleDamper(0.9f);
    }
    if (body != nullptr) {
      body->SetAngularVelocity(Vec3(0.0f));
      body->SetConstraints(BodyConstraints::FreezeRotation);
    }
    SetBool("IsSlide", false);
    SetBool("IsSlideBottom", false);
    // She enters the air state without a call to Jump, so she can spin but no arc steers her.
    SetState(StatePlayer::Jump);
    _defaultSpeedRotate = _playerSettings->DefaultSpeedRotate();
  } else if (dynamic_cast<JumpObstacle*>(obstacle) != nullptr) {
    // Ends the kinematic hold of a launch or a grip. Gravity is not touched, because a ramp's arc
    // may still be flying with it off; JumpPhysics turns it on when the arc ends.
    SetRagdollMode(RagdollMode::Active);
    if (body != nullptr) body->SetKinematic(false);
  }
}

// In game mode 0, a solid hit on a ring kills her. The state changes at once, so further trigger
// entries are ignored, while DeadPlayer follows a second later.
void PlayerHandler::OnCollisionBegin(const Collision& collision) {
  if (GameSettings().PlayGameMode() != 0) return;
  TorusObstacle* ring = collision.object != nullptr ? collision.object->GetComponent<TorusObstacle>() : nullptr;
  if (ring == nullptr) return;
  // Must come before the push below: an arc still flying would overwrite the body's velocity in
  // its next step. It also turns gravity back on.
  if (IJumpBehavior* jump = _jumpBehavior.Get()) jump->Deactivate();
  NoteDeath(DeathCause::RingHit);
  ring->DamageAnimation();
  ring->ToCloseTorus();
  DeferredCall::After(1.0f, *this, [this] { DeadPlayer(false); });
  if (CameraShake* shake = CameraShake::Instance.Get()) {
    shake->ShakeCamera(5.0f, 0.1f);
  } else {
    LogError("PlayerHandler on {}: no CameraShake in the level to shake the camera on a ring hit", GetSceneObject().Path());
  }
  SetState(StatePlayer::Dead);
  // Only the sign of her forward axis's height survives: a nose pointing up by 0.3 gives (0, 0,
  // 1), one pointing down gives (0, 0, -1).
  const Vec3 dir = math::SafeNormalize(Vec3(0.0f, 0.0f, GetTransform().Forward().y));
  if (RigidBody* body = _rigidbodyPlayer.Get()) {
    // Stopped first, so the two forces act on a body at rest and the flight speed does not carry
    // her on through the ring.
    body->SetVelocity(Vec3(0.0f));
    body->AddForce(Vec3(0.0f, 130.0f, 0.0f), ForceMode::Force);
    body->AddForce(50.0f * dir, ForceMode::Force);
  }
  if (ActiveRagdoll* ragdoll = _ragdoll.Get()) ragdoll->SetPinWeight(0.3f);
}

}  // namespace salto::game
