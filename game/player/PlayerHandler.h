#pragma once
// The player character: a girl with a root rigid body, a body capsule, an animation
// controller and an active-ragdoll rig. Her state machine, the forward run and the air
// spin, the steering input of each state, her contacts with the track, death as a
// ragdoll, and outfits all live on this one component; docs/gameplay.md walks through
// them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/character/ActiveRagdoll.h"
#include "engine/character/Animator.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ContactHandler.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/level/PlayerSettings.h"
#include "game/player/DeathCause.h"
#include "game/player/IJumpBehavior.h"
#include "game/player/JumpPhysics.h"
#include "game/player/StatePlayer.h"
#include "game/player/SwitchSkins.h"

namespace salto::game {

class JumpObstacle;

/// On the player's root object, next to its RigidBody and CapsuleCollider.
///
/// Frame dispatch on the state read at the start of the frame: Idle waits for
/// GameManager::Instance->IsGameStart() (then "Walk" and Run); Jump, Slide, Pipe and
/// RotateHorizontal read the pointer (the bar also swings and pulls her to its pivot).
/// Physics-step dispatch: Run moves the body along world +z at SpeedForward; Jump spins
/// it about its own x axis at 10 × the current spin factor degrees per second.
///
/// Contacts (as a ContactHandler of her body): trigger entries of ramps, bars, pipes,
/// slides, rings and finish zones change her state, except in Win and Dead; stays push
/// her down slides; exits end slides and ramps; a solid hit of a ring frame in obstacle
/// mode kills her. Deaths hand the body to the ragdoll and raise GameEvents::OnGameLose
/// 3 s of scaled time later.
class PlayerHandler final : public Component, public ContactHandler {
  SALTO_COMPONENT(PlayerHandler)

 public:
  /// Seconds during which air input is ignored after a launch from a bar.
  static constexpr float DURATION_SALT = 0.5f;
  /// The share of the way from the current spin factor to the held one that a frame of
  /// `dt` seconds of holding closes: 5/6 per 60 Hz frame, the same over time at any rate.
  static float HoldBlendShare(float dt) { return math::ShareOverTime(5.0f / 6.0f, 1.0f / 60.0f, dt); }

  static void Reflect(FieldBuilder<Component>& f);

  /// The current state.
  StatePlayer GetState() const { return _state; }
  /// Raised with the new state whenever the state changes (for tools and tests; the game
  /// itself reads GetState()).
  Event<StatePlayer> OnStateChanged;
  /// The animation controller (finish zones and the jump arc set triggers on it).
  Animator* GetAnimator() const { return _aniamtor.Get(); }
  /// The root rigid body (the jump arc steers it).
  RigidBody* GetRigidbody() const { return _rigidbodyPlayer.Get(); }
  /// The outfit table (rings read it).
  SwitchSkins* GetSkins() const { return _skinsSwitch.Get(); }
  /// Her active-ragdoll rig (the camera follows its pelvis once she is dead), or nullptr.
  ActiveRagdoll* GetRagdoll() const { return _ragdoll.Get(); }
  /// Throws the ragdoll's limbs forward and up: each limb is stopped and given what the
  /// force (0, 2100, 1800.0001) N leaves it with after one step (its velocity set to
  /// force / mass × step, so the throw also reaches limbs that were made dynamic in the
  /// same call); the root body gets the force (0, 30, 0) N. Kinematic limbs ignore it.
  void ToRigidbodyForce();
  /// Stops each limb and gives it 0.5 m/s along (0, 0, ±1) (the sign of her forward
  /// axis's y; none when it is level) and 0.1 m/s up. No game code calls it.
  void ToRigidbodyForceTorus();

  // Read-outs for tools and tests.
  /// The jump arc component that the set-up added, or nullptr before it.
  IJumpBehavior* GetJumpBehavior() const { return _jumpBehavior.Get(); }
  /// The same component as the arc it is, for the read-outs of its flight.
  JumpPhysics* GetJumpPhysics() const { return _jumpBehavior.Get(); }
  /// The spin factor now: the air spin turns 10 × this many degrees per second.
  float CurrentSpeedRotate() const { return _curentSpeedRotate; }
  /// The resting spin factor (0 while sliding).
  float DefaultSpeedRotate() const { return _defaultSpeedRotate; }
  /// The last jump ramp entered (bars included), or nullptr.
  JumpObstacle* GetJumpObstacle() const;
  /// Outfit indices not yet drawn by the random choice, in pool order.
  const std::vector<std::int32_t>& OutfitPool() const { return _numberMesh; }
  /// The ragdoll's limb bodies gathered before the first frame, one per muscle.
  const std::vector<Handle<RigidBody>>& MuscleBodies() const { return _musclesRigit; }
  /// The death rule that took her first in this level (None while she lives); the lose
  /// screen shows it. A later rule (her ragdoll hitting a ring) does not replace it.
  DeathCause GetDeathCause() const { return _deathCause; }
  /// Arrivals from a flight at a ramp, a bar or a finish zone that were judged perfect:
  /// within PERFECT_DEGREES of upright and facing ahead. The rules of life and death do
  /// not read it; the screens show it.
  std::int32_t PerfectLandings() const { return _perfectLandings; }
  /// Degrees from upright (her up axis against world up) within which an arrival facing
  /// ahead is perfect.
  static constexpr float PERFECT_DEGREES = 20.0f;
  /// How far along the track she got, 0 where she started to 1 at the level's finish zone:
  /// the furthest point she reached before she died (1 once she has won). 0 in a level
  /// without a finish zone ahead of her start.
  float TrackProgress() const;

  /// Puts on a random outfit not drawn before (a shuffle bag over 1 … count − 1, with
  /// outfit 0 between passes). Public so that scene data and tools can call it; no game
  /// code does.
  void RandomSelectedSkins();

  void OnCreate() override;
  void OnStart() override;
  /// The air input and the bar's tap, before the frame's physics steps so that they
  /// already spin her, or fly her off the bar, as this frame's input says.
  void OnEarlyUpdate() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCollisionBegin(const Collision& collision) override;

 private:
  // Set-up and the run (state machine).
  void Setup();
  void MovePlayer();
  void ToRotatePlayer();

  // Steering input, per state.
  void ToInputRotate();
  void ToInputRotateSlide();
  void ToInputRotatePipe();
  void ToInputRotateHorizontal();
  void ToRotateHorizontal();
  void ToMoveHorizontalBar();

  // Drawing (PlayerHandlerDrawn.cpp): nothing here changes a rule.
  /// Draws her spin at the rate this frame's input set, ahead of the interpolated pose
  /// (see the file); called once per frame after the physics steps.
  void LeadDrawnSpin();

  // Death.
  void DeadPlayer(bool isShake);
  /// The floor and ceiling of the level: 20 m below its lowest static collider and 50 m
  /// above its highest (or her start). Measured at the start.
  void MeasureTrackHeights();
  /// Past the floor or the ceiling she can never reach an element again (she fell off,
  /// or a ramp keeps launching her upwards): a death of its own.
  void CheckLeftTrack();

  // Outfits.
  void InitmMesh(bool isParticle);
  void SelectedSkin(std::int32_t mesh);
  /// Schedules the body mesh swap to outfit `index` and tints the effects at once.
  void PutOnOutfit(std::int32_t index, bool tint, bool restartEffect);
  void RestartEffect();

  // The state setters no game code calls (animation data may).
  void SetStateJump() { SetState(StatePlayer::Jump); }
  void SetStateSlide() { SetState(StatePlayer::Slide); }
  void SetStatePipe() { SetState(StatePlayer::Pipe); }
  void SetStateRotate() { SetState(StatePlayer::RotateHorizontal); }
  void SetStateWin() { SetState(StatePlayer::Win); }
  void SetStateDead() { SetState(StatePlayer::Dead); }

  // Helpers.
  /// Assigns the state and tells OnStateChanged when it differs.
  void SetState(StatePlayer state);
  /// The tuning record the contacts read: the game manager's, else the player's own.
  const PlayerSettings& GameSettings() const;
  void SetCapsule(Vec2 heightAndRadius);
  void SetBool(const char* name, bool value);
  void SetTrigger(const char* name);
  void SetRagdollMode(RagdollMode mode);
  /// Grades an arrival that the element accepted: counts it when she came from a flight
  /// and her posture is perfect.
  void GradeArrival();
  /// Remembers why she died, unless an earlier rule already took her.
  void NoteDeath(DeathCause cause) {
    if (_deathCause == DeathCause::None) _deathCause = cause;
  }

  std::shared_ptr<PlayerSettings> _playerSettings;
  Handle<CapsuleCollider> _colliderCharacter;
  Handle<ActiveRagdoll> _ragdoll;
  Handle<SkinnedMeshRenderer> _skinnedMeshRenderer;
  Handle<Renderer> _psRend;
  Handle<Renderer> _psRend2;
  std::vector<Handle<RigidBody>> _rigidbodyMuscles;
  Handle<SwitchSkins> _skinsSwitch;
  Handle<SceneObject> _particleDead;  ///< set in the editor; no behaviour uses it
  float _duartionMesh = 0.01f;
  std::vector<std::int32_t> _numberMesh;
  std::vector<Handle<RigidBody>> _musclesRigit;  ///< filled before the first frame; nothing reads it
  Handle<RigidBody> _rigidbodyPlayer;
  Handle<Animator> _aniamtor;
  Handle<JumpPhysics> _jumpBehavior;  ///< by its own type: reading it needs no cross-cast
  StatePlayer _state = StatePlayer::Idle;
  Vec3 _eulerAngleVelocity{0.0f};
  float _curentSpeedRotate = 0.0f;
  float _defaultSpeedRotate = 0.0f;
  Handle<JumpObstacle> jumpObstacle;
  double _timeSalt = 0.0;  ///< game time of the last launch from a bar
  double _timeTap = 0.0;   ///< game time of the last press in the air
  std::int64_t _gripFrame = -1;      ///< frame number of the last grip of a bar
  bool _barLetGoWindowSeen = false;  ///< her posture has been inside the let-go window since the grip
  bool _isSalt = false;    ///< no behaviour reads or writes it

  std::function<void()> _loseAction;  ///< raises OnGameLose; made on the first death
  DeathCause _deathCause = DeathCause::None;  ///< set by each death rule; read by nothing in the rules
  float _floorY = -1e30f;   ///< world height below which she has fallen off the track
  float _ceilingY = 1e30f;  ///< world height above which she has risen off the track
  std::int32_t _perfectLandings = 0;
  float _trackStartZ = 0.0f;  ///< her z before the first frame
  float _trackEndZ = 0.0f;    ///< the finish zone's z (the start's when there is none)
  float _furthestZ = 0.0f;    ///< the furthest z she reached alive
  float _drawnSpinLead = 0.0f;                  ///< degrees her drawn spin ran ahead in the last frame
  Quat _lastDrawnSpin = math::Identity();       ///< her drawn rotation in the last frame
  bool _lastDrawnInFlight = false;              ///< the last frame drew her spinning in the air
};

}  // namespace salto::game
