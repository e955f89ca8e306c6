// PlayerHandler: set-up, the per-frame and per-step dispatch, the run and the air spin.
// The steering input, the contacts, death and outfits are in PlayerHandler*.cpp.

#include "game/player/PlayerHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/level/GameManager.h"
#include "game/level/SingleInstance.h"
#include "game/player/JumpPhysics.h"
#include "game/track/IFinish.h"
#include "game/track/JumpObstacle.h"

namespace salto::game {

void PlayerHandler::Reflect(FieldBuilder<Component>& f) {
  f.Add("_playerSettings", &PlayerHandler::_playerSettings);
  f.Add("_ragdoll", &PlayerHandler::_ragdoll);
  f.Add("_skinnedMeshRenderer", &PlayerHandler::_skinnedMeshRenderer);
  f.Add("_psRend", &PlayerHandler::_psRend);
  f.Add("_psRend2", &PlayerHandler::_psRend2);
  f.Add("_rigidbodyMuscles", &PlayerHandler::_rigidbodyMuscles);
  f.Add("_skinsSwitch", &PlayerHandler::_skinsSwitch);
  f.Add("_particleDead", &PlayerHandler::_particleDead);
  f.Add("_duartionMesh", &PlayerHandler::_duartionMesh);
}

JumpObstacle* PlayerHandler::GetJumpObstacle() const { return jumpObstacle.Get(); }

// Finds the components the other methods work on. A missing body or capsule is only logged, which
// is why later code tests those handles, while missing settings are replaced by a default record
// so that _playerSettings can be dereferenced without a test.
void PlayerHandler::OnCreate() {
  _rigidbodyPlayer = GetComponent<RigidBody>();
  _colliderCharacter = GetComponent<CapsuleCollider>();
  _aniamtor = GetSceneObject().GetComponentInChildren<Animator>(true);
  if (!IsAlive(_rigidbodyPlayer)) LogError("PlayerHandler on {}: no RigidBody on the object", GetSceneObject().Path());
  if (!IsAlive(_colliderCharacter)) {
    LogError("PlayerHandler on {}: no CapsuleCollider on the object", GetSceneObject().Path());
  }
  if (!_playerSettings) {
    LogError("PlayerHandler on {}: _playerSettings is not set; the defaults of a new record are used",
             GetSceneObject().Path());
    _playerSettings = std::make_shared<PlayerSettings>();
  }
}

// A second instance returns before Setup, so it gets no jump component and no track measurements.
void PlayerHandler::OnStart() {
  if (LeftOutAsSecondInstance(*this, "PlayerHandler (the player)")) return;
  if (ActiveRagdoll* ragdoll = _ragdoll.Get()) {
    for (const RagdollMuscle& muscle : ragdoll->Muscles()) {
      Joint* joint = muscle.joint.Get();
      // A muscle with a joint contributes the joint's body; its own body is the fallback.
      _musclesRigit.push_back(joint != nullptr ? joint->Body() : muscle.body.Get());
    }
  }
  InitmMesh(false);
  Setup();
  MeasureTrackHeights();
  // Start and end begin equal, so without a finish zone TrackProgress sees no track length and
  // reports 0.
  _trackStartZ = _trackEndZ = _furthestZ = GetTransform().Position().z;
  const Scene* scene = GetSceneObject().GetScene();
  // IFinish is an interface, so the cast across to Component is what gives access to the
  // transform.
  const auto* finish = scene != nullptr ? dynamic_cast<const Component*>(scene->FindComponent<IFinish>(true)) : nullptr;
  if (finish != nullptr) _trackEndZ = finish->GetTransform().Position().z;
}

// Works from _furthestZ, not the current position, so falling back does not lower the result. With
// a start of 0, an end of 200 and a furthest point of 50 it returns 0.25. The length test comes
// before the division and rules out a zero or negative track.
float PlayerHandler::TrackProgress() const {
  if (_state == StatePlayer::Win) return 1.0f;
  if (!(_trackEndZ > _trackStartZ)) return 0.0f;
  return std::clamp((_furthestZ - _trackStartZ) / (_trackEndZ - _trackStartZ), 0.0f, 1.0f);
}

// Needs _playerSettings, which OnCreate guarantees. The current and the resting spin factor start
// out equal, and Jump later replaces the speed given to Init with the ramp's own.
void PlayerHandler::Setup() {
  JumpPhysics* jump = GetSceneObject().AddComponent<JumpPhysics>();
  _jumpBehavior = jump;
  jump->Init(_playerSettings->ForceUp());
  SetState(StatePlayer::Idle);
  _eulerAngleVelocity = Vec3(10.0f, 0.0f, 0.0f);
  _curentSpeedRotate = _defaultSpeedRotate = _playerSettings->DefaultSpeedRotate();
}

// Only the two states whose input must act on this frame's physics steps are handled here; slide
// and pipe input waits for OnUpdate.
void PlayerHandler::OnEarlyUpdate() {
  if (_state == StatePlayer::Jump) {
    ToInputRotate();
  } else if (_state == StatePlayer::RotateHorizontal) {
    ToInputRotateHorizontal();  // a tap lets go in this frame's steps
  }
}

void PlayerHandler::OnUpdate() {
  switch (_state) {
    case StatePlayer::Idle:
      // The start of the game is polled in each idle frame, so a GameManager that appears late is
      // still picked up.
      if (IsAlive(GameManager::Instance) && GameManager::Instance->IsGameStart()) {
        SetTrigger("Walk");
        SetState(StatePlayer::Run);
      }
      break;
    case StatePlayer::Slide:
      ToInputRotateSlide();
      break;
    case StatePlayer::Pipe:
      ToInputRotatePipe();
      break;
    case StatePlayer::RotateHorizontal:  // its input runs in OnEarlyUpdate, the swing in the steps
    case StatePlayer::Run:
    case StatePlayer::Jump:  // its input runs in OnEarlyUpdate
    case StatePlayer::Win:
    case StatePlayer::Dead:
      break;
  }
  // Runs in every state, after the input above has been read.
  LeadDrawnSpin();
}

void PlayerHandler::OnPhysicsStep() {
  // This comes first because it can end her life: the state tests below then already see the new
  // state, and the furthest point is not moved on by a fatal step.
  CheckLeftTrack();
  if (_state != StatePlayer::Dead && _state != StatePlayer::Win) {
    _furthestZ = std::max(_furthestZ, GetTransform().Position().z);
  }
  if (_state == StatePlayer::Jump) {
    ToRotatePlayer();
  } else if (_state == StatePlayer::Run) {
    MovePlayer();
  } else if (_state == StatePlayer::RotateHorizontal) {
    // The bar carries her in the steps, like the physics before and after it, so she is
    // drawn between steps throughout and the grip and the let-go hand her over without a
    // frame drawn still.
    ToRotateHorizontal();
    ToMoveHorizontalBar();
  }
}

void PlayerHandler::MovePlayer() {
  RigidBody* body = _rigidbodyPlayer.Get();
  if (body == nullptr) return;
  body->MovePosition(body->Position() + _playerSettings->SpeedForward() * Time::DeltaTime() * math::kForward);
}

void PlayerHandler::ToRotatePlayer() {
  RigidBody* body = _rigidbodyPlayer.Get();
  if (body == nullptr) return;
  const Vec3 angles = _eulerAngleVelocity * Time::DeltaTime() * _curentSpeedRotate;
  // Multiplying on the right applies the turn about her own axes; on the left it would turn her
  // about the world's. With a spin factor of 18 and a step of 0.02 s, 10 * 0.02 * 18 makes 3.6
  // degrees.
  body->MoveRotation(body->Rotation() * math::Euler(angles));
}

// Helpers -----------------------------------------------------------------------------

void PlayerHandler::SetState(StatePlayer state) {
  // Setting the same state again raises no event. Otherwise the field is written first, so a
  // listener that calls GetState() reads the new value.
  if (_state == state) return;
  _state = state;
  OnStateChanged.Raise(state);
}

// Must be called before SetState, since the state she arrives in decides whether this was a
// flight. The cosine of 20 degrees is about 0.94: a tilt of 15 degrees gives 0.97 and counts, one
// of 25 degrees gives 0.91 and does not.
void PlayerHandler::GradeArrival() {
  if (_state != StatePlayer::Jump) return;  // from the run (the first ramp) is no landing
  const Transform& transform = GetTransform();
  const bool upright = glm::dot(transform.Up(), math::kUp) >= std::cos(glm::radians(PERFECT_DEGREES));
  if (upright && glm::dot(transform.Forward(), math::kForward) > 0.0f) ++_perfectLandings;
}

// The manager's record is looked up on each call, so the fallback is used only while there is no
// manager or it has no settings.
const PlayerSettings& PlayerHandler::GameSettings() const {
  if (GameManager* manager = GameManager::Instance.Get()) {
    if (manager->PlayerSettings()) return *manager->PlayerSettings();
  }
  return *_playerSettings;
}

// The vector's x is the height and its y the radius.
void PlayerHandler::SetCapsule(Vec2 heightAndRadius) {
  if (CapsuleCollider* capsule = _colliderCharacter.Get()) {
    capsule->SetHeight(heightAndRadius.x);
    capsule->SetRadius(heightAndRadius.y);
  }
}

// This and the helpers below do nothing, and log nothing, when their animator or ragdoll is
// absent, so callers need no test of their own.
void PlayerHandler::SetBool(const char* name, bool value) {
  if (Animator* animator = _aniamtor.Get()) animator->SetBool(name, value);
}

void PlayerHandler::SetTrigger(const char* name) {
  if (Animator* animator = _aniamtor.Get()) animator->SetTrigger(name);
}

void PlayerHandler::SetRagdollMode(RagdollMode mode) {
  if (ActiveRagdoll* ragdoll = _ragdoll.Get()) ragdoll->SetMode(mode);
}

}  // namespace salto::game
