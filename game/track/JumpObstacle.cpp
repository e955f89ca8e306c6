/*
 * Drives a jump ramp from two sides: ActivationObstacle for a player's touch, and the trigger
 * callbacks for the limbs of a ragdoll. Both share one lock, made of `_isActive` and `_timeForce`,
 * which OnUpdate opens again. A horizontal ramp passes activation and deactivation on to its bar
 * arrow, while an ordinary one may briefly let the player through.
 */
#include "game/track/JumpObstacle.h"

#include "engine/character/ActiveRagdoll.h"
#include "engine/core/Log.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/Time.h"
#include "game/player/PlayerHandler.h"
#include "game/track/HorizontalBarObstacle.h"

namespace salto::game {

void JumpObstacle::Reflect(FieldBuilder<Component>& f) {
  f.Add("_horizontalBarObstacle", &JumpObstacle::_horizontalBarObstacle);
  f.Add("_source", &JumpObstacle::_source);
  f.Add("_destination", &JumpObstacle::_destination);
  f.Add("_high", &JumpObstacle::_high);
  f.Add("_speedJump", &JumpObstacle::_speedJump);
  f.Add("_deltaAngle", &JumpObstacle::_deltaAngle);
  f.Add("_isHorizontalJump", &JumpObstacle::_isHorizontalJump);
  f.Add("_particalDead", &JumpObstacle::_particalDead);
  f.Add("_coliderMesh", &JumpObstacle::_coliderMesh);
}

void JumpObstacle::OnStart() {
  _animatorJump = GetComponent<Animator>();
  _coliderTrigger = GetComponent<Collider>();
}

void JumpObstacle::OnUpdate() {
  // The comparison is strict: after an activation at 12.0 s the ramp is still locked at 13.0 s and
  // opens on the first later frame.
  if (Time::GameTime() - _timeForce > DURATION_FORCE) _isActive = false;
}

void JumpObstacle::Play() {
  if (Animator* animator = _animatorJump.Get()) animator->SetTrigger("Play");
}

void JumpObstacle::Restart() {
  if (Animator* animator = _animatorJump.Get()) animator->SetTrigger("Idle");
}

void JumpObstacle::ActivationObstacle() {
  if (_isActive) return;
  Play();
  Collider* trigger = _coliderTrigger.Get();
  if (_isHorizontalJump) {
    if (trigger != nullptr) trigger->SetEnabled(false);
    if (HorizontalBarObstacle* arrow = _horizontalBarObstacle.Get()) {
      arrow->ActivationObstacle();
    } else {
      LogError("JumpObstacle on {}: a horizontal ramp without _horizontalBarObstacle; no arrow follows the player",
               GetSceneObject().Path());
    }
  } else if (!_isFirstHit && _isDead) {
    LogInfo("123");
    Collider* mesh = _coliderMesh.Get();
    if (mesh == nullptr) {
      LogError("JumpObstacle on {}: _coliderMesh is not set; only the trigger lets the player through",
               GetSceneObject().Path());
    }
    if (trigger != nullptr) trigger->SetEnabled(false);
    if (mesh != nullptr) mesh->SetEnabled(false);
    // Nothing here clears `_isFirstHit`, so arming the ramp again through SetIsDead does not bring
    // a second pass-through.
    _isFirstHit = true;
    _isDead = false;
    // The delayed call holds handles and looks each collider up when it runs, so one that is
    // missing by then is skipped and the other still comes back on.
    const Handle<Collider> triggerHandle = _coliderTrigger;
    const Handle<Collider> meshHandle = _coliderMesh;
    DeferredCall::After(0.4f, *this, [triggerHandle, meshHandle] {
      if (Collider* t = triggerHandle.Get()) t->SetEnabled(true);
      if (Collider* m = meshHandle.Get()) m->SetEnabled(true);
    });
  }
  // Time and flag belong together: with an old time, the next OnUpdate would open the lock at
  // once.
  _timeForce = Time::GameTime();
  _isActive = true;
}

void JumpObstacle::DeactivationObstacle() {
  if (!_isHorizontalJump) return;
  if (HorizontalBarObstacle* arrow = _horizontalBarObstacle.Get()) arrow->DeactivationObstacle();
}

void JumpObstacle::Deactive() {
  if (!_isHorizontalJump) return;
  if (Collider* trigger = _coliderTrigger.Get()) trigger->SetEnabled(false);
}

void JumpObstacle::OnDeadPlayer() {
  SceneObject* effect = _particalDead.Get();
  if (effect == nullptr) return;
  // The object stays active after a death, so switching it on alone would change nothing the next
  // time.
  effect->SetActive(false);
  effect->SetActive(true);
}

void JumpObstacle::OnTriggerEnter(Collider& other) {
  if (_isActive) return;
  const ActiveRagdoll* rig = ActiveRagdoll::FindFrom(other.GetSceneObject());
  if (rig == nullptr) return;
  const SceneObject* root = rig->TargetRoot();
  PlayerHandler* player = root != nullptr ? root->GetComponent<PlayerHandler>() : nullptr;
  // Stored before the state is checked: a living player is remembered too, so OnTriggerStay can
  // react if she dies inside, and a rig without a player clears the earlier record.
  _playerHandler = player;
  if (player != nullptr && player->GetState() == StatePlayer::Dead) {
    _isActive = true;
    _timeForce = Time::GameTime();
    player->ToRigidbodyForce();
  }
}

void JumpObstacle::OnTriggerStay(Collider& /*other*/) {
  PlayerHandler* player = _playerHandler.Get();
  if (player == nullptr || player->GetState() != StatePlayer::Dead) return;
  // Played before ActivationObstacle, which returns early if OnTriggerEnter has just locked the
  // ramp; the animation runs either way.
  Play();
  // Forgetting the player makes this a single reaction, since later stay callbacks find no one
  // until a limb enters an unlocked trigger again.
  _playerHandler.Reset();
  _timeForce = Time::GameTime();
  ActivationObstacle();
  _isActive = true;
}

}  // namespace salto::game
