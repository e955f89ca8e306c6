#pragma once
// The follow camera rig, on the camera's object, updated in OnLateUpdate (after the
// player has moved). Four stages every frame (the framing stage runs before the aim
// stage turns the camera from where it put it):
//
//   Body   follows the target's position at an offset. Each world axis closes its gap
//          with its own damping d (seconds): after d seconds 1% of a gap is left, the
//          same whatever the frame rate (the remaining gap is multiplied by 0.01^(dt/d)
//          each frame). Damping 0 follows rigidly. With maxLag the gap on an axis never
//          grows beyond that many metres, whatever the damping: a slow damping then
//          smooths small moves and the camera still keeps up with fast ones.
//   Aim    turns the camera (yaw and pitch, no roll) so that the look target sits at the
//          screen point (screenX, screenY). Inside the dead zone (a rectangle of
//          deadZoneWidth × deadZoneHeight screen fractions around that point) the camera
//          does not turn; between the dead zone and the soft zone it turns back towards
//          the dead zone's edge with the horizontal/vertical damping (same rule as the
//          body); it never lets the target leave the soft zone. Zone sizes are fractions
//          of the screen (1 = the whole width or height). With look-ahead, the point
//          aimed at leads the target by its velocity × lookAheadTime seconds; the
//          velocity estimate is smoothed with a damping of lookAheadSmoothing / 10 s.
//   Frame  comes in along the line from the body's place to the follow target when the
//          subject (a skinned mesh) would be drawn smaller than screenShare of the
//          screen's height: the larger side of the box its bones cover on screen, padding
//          added around each bone. Never nearer than `closest` of the body's distance.
//          Coming in along that line keeps the target where it was on screen and makes
//          her bigger about it; what lies far beyond her moves little. While the follow
//          target spins about its own turnAxis at turnSpeed or faster (a somersault), the
//          subject is measured at every 30° of a turn and the smallest counts: the view
//          then answers a change of pose (a tuck), not every half turn in which she
//          shows end on. The closeness moves as a critically damped spring (it starts
//          and stops gently): inDamping coming in, the slower outDamping going back out,
//          seconds to 1% of a step. The aim stage then turns from where the camera is.
//          The subject is measured only in frames that are drawn (RenderSystem::
//          GathersScene); a frame nobody draws keeps the closeness where it is. A run
//          that draws nothing (headless) does not move the camera at all: it is for the
//          picture, and the game's rules never read it.
//   Noise  shakes position and rotation with smooth noise: amplitudes × amplitudeGain
//          (0 = still), speed × frequencyGain. The shake does not feed back into the
//          body or aim stages.
//
// The targets are read where they are drawn (DrawnPoses: a stepped body between its last
// two steps), so the camera moves as smoothly as what it follows and never shows the
// target standing still in a frame without a physics step. The subject's bones are read
// where the last step left them relative to the follow target, and placed on its drawn
// position (the pose is the same; only where it is drawn moves between steps).
//
// Retarget hands the follow over to another transform without a jump: the gap between
// the old target and the new one at the hand-over (and between the old and the new
// aimed point) is added to the new one and closes with the body's damping (e.g. from a
// character's capsule to her ragdoll's pelvis once the ragdoll takes over).
//
// All times are scaled game time: a paused game holds the camera still.

#include <vector>
#include <cstdint>
#include <utility>

#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace salto {

/// The body stage's settings.
struct FollowBody {
  Vec3 followOffset{0.0f, 4.0f, -7.0f};  ///< camera position relative to the target (world axes), metres
  Vec3 damping{1.0f, 1.0f, 1.0f};        ///< per world axis x, y, z: seconds to close 99% of a gap
  Vec3 maxLag{0.0f};                     ///< per world axis: the largest gap kept, metres; 0 or less: no limit
  static void Reflect(FieldBuilder<FollowBody>& f);
};

/// The aim stage's settings.
struct FollowAim {
  bool enabled = true;
  Vec3 trackedObjectOffset{0.0f, 1.0f, 0.0f};  ///< aimed point relative to the look target, metres
  float screenX = 0.5f;                        ///< where the target sits across the screen, 0 left … 1 right
  float screenY = 0.5f;                        ///< where it sits up the screen, 0 bottom … 1 top
  float deadZoneWidth = 0.0f;                  ///< screen fractions
  float deadZoneHeight = 0.0f;
  float softZoneWidth = 0.8f;  ///< screen fractions; never smaller than the dead zone
  float softZoneHeight = 0.8f;
  float horizontalDamping = 0.5f;  ///< seconds to close 99% of a turn
  float verticalDamping = 0.5f;
  float lookAheadTime = 0.0f;       ///< seconds the aimed point leads the target
  float lookAheadSmoothing = 0.0f;  ///< 0…30; the velocity estimate's damping is this / 10 s
  static void Reflect(FieldBuilder<FollowAim>& f);
};

/// The framing stage's settings.
struct FollowFraming {
  float screenShare = 0.0f;  ///< the least share of the screen height the subject should fill; 0 or less: off
  float closest = 0.5f;      ///< the nearest the camera comes, as a share of the body stage's distance (0…1)
  float padding = 0.1f;      ///< metres added around each bone (the skin beyond the joints)
  Vec3 turnAxis{0.0f};       ///< the follow target's own axis it spins about (x: a somersault); 0: none
  float turnSpeed = 90.0f;   ///< degrees a second about turnAxis from which she is measured over a whole turn
  float inDamping = 0.3f;    ///< seconds the spring takes to leave 1% of a step in
  float outDamping = 1.0f;   ///< the same back out
  static void Reflect(FieldBuilder<FollowFraming>& f);
};

/// The noise (shake) stage's settings.
struct FollowNoise {
  float amplitudeGain = 0.0f;                   ///< multiplies every amplitude; 0 = no shake
  float frequencyGain = 1.0f;                   ///< multiplies the frequency
  Vec3 positionAmplitude{0.08f, 0.08f, 0.04f};  ///< metres at gain 1, camera axes
  Vec3 rotationAmplitude{0.6f, 0.6f, 0.4f};     ///< degrees at gain 1 (pitch, yaw, roll)
  float frequency = 6.0f;                       ///< noise cycles per second at gain 1
  std::uint32_t seed = 7;
  static void Reflect(FieldBuilder<FollowNoise>& f);
};

class FollowCamera final : public Component {
  SALTO_COMPONENT(FollowCamera)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  FollowBody& Body() { return _body; }
  FollowAim& Aim() { return _aim; }
  FollowFraming& Framing() { return _framing; }
  FollowNoise& Noise() { return _noise; }
  const FollowBody& Body() const { return _body; }
  const FollowAim& Aim() const { return _aim; }
  const FollowFraming& Framing() const { return _framing; }
  const FollowNoise& Noise() const { return _noise; }

  /// The transform followed by the body stage (also aimed at unless a look target is set).
  Transform* Follow() const { return _follow.Get(); }
  void SetFollow(Transform* target);
  /// Follows `target` from now on without a jump: the gap between the point followed
  /// until now and `target` (both where they are drawn) is carried over and closes with
  /// the body stage's damping. Without a follow target before, the same as SetFollow.
  void Retarget(Transform* target);
  /// The same, aiming at `trackedObjectOffset` from the new target from now on (the aimed
  /// point carries its own gap over, closing the same way).
  void Retarget(Transform* target, const Vec3& trackedObjectOffset);
  /// The transform aimed at; null: the follow target.
  Transform* LookAt() const { return _lookAt.Get(); }
  void SetLookAt(Transform* target) { _lookAt = target; }
  /// The skinned mesh whose size the framing stage keeps on screen; null: none.
  SkinnedMeshRenderer* Subject() const { return _subject.Get(); }
  void SetSubject(SkinnedMeshRenderer* subject) { _subject = subject; }
  /// How tall the subject is drawn seen from `from` with the camera's turn, as a share of
  /// the screen height: the larger side of the box around its bones on screen, the
  /// padding added on every side; 0 without a subject with bones in front of `from`.
  float SubjectShare(const Vec3& from) const;
  /// The framing stage's share of the body stage's distance this frame (1: not in).
  float Closeness() const { return _closeness; }

  /// Puts the camera at its goal at once (no damping), e.g. after a teleport. Also done
  /// on the first update after a follow target is set.
  void Snap();
  /// The camera's place and turn without the shake.
  /// The camera's place without the shake (the framing stage included).
  Vec3 BasePosition() const { return _position; }
  /// The body stage's place: where the camera would be without the framing stage.
  Vec3 BodyPosition() const { return _basePosition; }
  Quat BaseRotation() const;
  /// The offsets the noise adds this frame (camera axes; degrees for rotation).
  Vec3 NoisePosition() const { return _noisePosition; }
  Vec3 NoiseRotation() const { return _noiseRotation; }

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  /// Where the follow target is drawn, with what is left of a hand-over's gap.
  Vec3 FollowPoint() const;
  Vec3 AimPoint() const;
  void AimAt(const Vec3& aimPoint, float dt, bool snap);
  /// The frame's tangent of half the vertical field of view and the aspect.
  std::pair<float, float> Lens() const;
  /// How the subject is seen from `from`: its share of the screen height and the mean
  /// depth of its bones. With `overATurn` the share is the smallest over turns of the
  /// pose about the framing's axis.
  struct SubjectView {
    float share = 0.0f;  ///< 0: nothing to frame by
    float depth = 0.0f;
  };
  SubjectView ViewSubject(const Vec3& from, bool overATurn) const;
  /// The closeness the framing stage aims at for `view`, coming in towards a point at
  /// `depth` (the follow target's).
  float FramingGoal(const SubjectView& view, float depth) const;
  /// The framing stage: the closeness (at once when `snap`) and the camera's place.
  void Frame(float dt, bool snap);
  /// Measures how fast the follow target turns about the framing's axis this frame.
  void MeasureTurn(float dt);
  /// Moves the closeness towards `goal` over `dt` seconds.
  void CloseIn(float goal, float damping, float dt);
  void ApplyNoise(float dt);
  void Write();

  Handle<Transform> _follow;
  Handle<Transform> _lookAt;
  Handle<SkinnedMeshRenderer> _subject;
  mutable std::vector<Vec3> _boneOffsets;  // ViewSubject's scratch: each bone relative to the target
  FollowBody _body;
  FollowAim _aim;
  FollowFraming _framing;
  FollowNoise _noise;

  bool _snapped = false;
  Vec3 _basePosition{0.0f};  // the body stage's place (before the framing stage comes in)
  Vec3 _position{0.0f};      // the camera's place without the shake
  Vec3 _handover{0.0f};      // what is left of a hand-over's gap, added to the follow target
  Vec3 _aimHandover{0.0f};   // the same for the aimed point
  float _closeness = 1.0f;
  float _closenessSpeed = 0.0f;  // closeness a second
  Quat _lastTurn = math::Identity();  // the follow target's drawn turn in the last frame
  bool _hasTurn = false;
  float _turnSpeed = 0.0f;  // degrees a second about the framing's axis, last frame
  float _yaw = 0.0f;    // degrees about world up
  float _pitch = 0.0f;  // degrees, positive looks down
  Vec3 _lastAimTarget{0.0f};
  Vec3 _velocity{0.0f};
  double _noiseTime = 0.0;
  Vec3 _noisePosition{0.0f};
  Vec3 _noiseRotation{0.0f};
};

/// Fraction of a gap left after `dt` seconds with damping `damping` (0.01^(dt/damping);
/// 0 for damping 0).
float DampingResidual(float dt, float damping);

}  // namespace salto
