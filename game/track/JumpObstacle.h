#pragma once
// A jump ramp: the launch data of one jump, a 1 s lock after every activation, a one-time
// pass-through after a launch, and the throw of a dead player's ragdoll. In its horizontal
// variant it is a horizontal bar the player grips and swings on.

#include "engine/character/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactHandler.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/track/IObstacle.h"

namespace salto::game {

class HorizontalBarObstacle;
class PlayerHandler;

/// On the ramp's object, whose first collider is the trigger volume; the solid body
/// (`_coliderMesh`) is a separate collider. The markers `_source` (the launch point; the
/// bar's pivot on a horizontal ramp), `_high` and `_destination` are scene objects.
///
/// The lock: every activation sets `_isActive` and the game-clock time; it opens in the
/// first frame in which more than DURATION_FORCE seconds have passed. While locked,
/// ActivationObstacle and the ragdoll reaction do nothing.
///
/// Ragdoll contacts: a limb of an active-ragdoll rig entering the trigger records the
/// rig's player; a dead player is thrown (ToRigidbodyForce) and the ramp locks; while a
/// recorded dead player's limbs stay inside, the ramp plays "Play" and locks, once.
class JumpObstacle final : public Component, public IObstacle, public ContactHandler {
  SALTO_COMPONENT(JumpObstacle)

 public:
  /// Seconds of the lock after an activation.
  static constexpr float DURATION_FORCE = 1.0f;

  static void Reflect(FieldBuilder<Component>& f);

  /// "Play" on the ramp's animation controller (if any); on a horizontal ramp the trigger
  /// switches off and the bar arrow starts following the player; on an ordinary ramp
  /// armed by IsDead the trigger and body switch off for 0.4 s, once per level ("123" is
  /// logged). Then the lock starts. Does nothing while locked.
  void ActivationObstacle() override;
  /// On a horizontal ramp, the bar arrow stops following the player.
  void DeactivationObstacle() override;
  bool IsCriticalObstacle() const override { return false; }

  /// Restarts the death effect: its object is switched off and on again (if set).
  void OnDeadPlayer();
  /// On a horizontal ramp, switches the trigger off; otherwise nothing.
  void Deactive();

  /// The launch point; on a horizontal ramp the bar's pivot. Null when unset.
  Transform* Source() const { return _source.Get(); }
  void SetSource(Transform* source) { _source = source; }
  /// The landing point of the arc (a bar release moves it to the player's x).
  Transform* Destination() const { return _destination.Get(); }
  void SetDestination(Transform* destination) { _destination = destination; }
  /// The high point of the arc.
  Transform* High() const { return _high.Get(); }
  void SetHigh(Transform* high) { _high = high; }
  /// The ramp is a horizontal bar.
  bool IsHorizontalJump() const { return _isHorizontalJump; }
  void SetIsHorizontalJump(bool value) { _isHorizontalJump = value; }
  /// Launch speed handed to the jump arc, m/s.
  float SpeedJump() const { return _speedJump; }
  void SetSpeedJump(float value) { _speedJump = value; }
  /// Whether a backward entry may kill the player here.
  bool DeltaAngle() const { return _deltaAngle; }
  void SetDeltaAngle(bool value) { _deltaAngle = value; }
  /// Arms the one-time pass-through (the player sets it after a launch).
  bool IsDead() const { return _isDead; }
  void SetIsDead(bool value) { _isDead = value; }

  /// The lock is closed.
  bool IsLocked() const { return _isActive; }
  /// The pass-through has happened.
  bool IsFirstHit() const { return _isFirstHit; }
  /// Game-clock time of the last activation, seconds.
  double TimeForce() const { return _timeForce; }

  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;

 private:
  /// "Idle" on the ramp's animation controller; nothing calls it (a restart reloads).
  void Restart();
  void Play();

  Handle<HorizontalBarObstacle> _horizontalBarObstacle;
  Handle<Transform> _source;
  Handle<Transform> _destination;
  Handle<Transform> _high;
  float _speedJump = 0.0f;
  bool _deltaAngle = true;
  bool _isHorizontalJump = false;
  Handle<SceneObject> _particalDead;
  Handle<Collider> _coliderMesh;
  Handle<Animator> _animatorJump;
  bool _isActive = false;
  bool _isFirstHit = false;
  bool _isDead = false;
  double _timeForce = 0.0;
  Handle<Collider> _coliderTrigger;
  Handle<PlayerHandler> _playerHandler;
};

}  // namespace salto::game
