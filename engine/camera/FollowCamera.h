#pragma once
// The follow camera rig, on the camera's object, updated in OnLateUpdate (after the
// player has moved). Three stages, applied in order every frame:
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
//   Noise  shakes position and rotation with smooth noise: amplitudes × amplitudeGain
//          (0 = still), speed × frequencyGain. The shake does not feed back into the
//          body or aim stages.
//
// The targets are read where they are drawn (DrawnPoses: a stepped body between its last
// two steps), so the camera moves as smoothly as what it follows and never shows the
// target standing still in a frame without a physics step.
//
// All times are scaled game time: a paused game holds the camera still.

#include <cstdint>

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
  FollowNoise& Noise() { return _noise; }
  const FollowBody& Body() const { return _body; }
  const FollowAim& Aim() const { return _aim; }
  const FollowNoise& Noise() const { return _noise; }

  /// The transform followed by the body stage (also aimed at unless a look target is set).
  Transform* Follow() const { return _follow.Get(); }
  void SetFollow(Transform* target);
  /// The transform aimed at; null: the follow target.
  Transform* LookAt() const { return _lookAt.Get(); }
  void SetLookAt(Transform* target) { _lookAt = target; }

  /// Puts the camera at its goal at once (no damping), e.g. after a teleport. Also done
  /// on the first update after a follow target is set.
  void Snap();
  /// The camera's place and turn without the shake.
  Vec3 BasePosition() const { return _basePosition; }
  Quat BaseRotation() const;
  /// The offsets the noise adds this frame (camera axes; degrees for rotation).
  Vec3 NoisePosition() const { return _noisePosition; }
  Vec3 NoiseRotation() const { return _noiseRotation; }

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  Vec3 AimPoint() const;
  void AimAt(const Vec3& aimPoint, float dt, bool snap);
  void ApplyNoise(float dt);
  void Write();

  Handle<Transform> _follow;
  Handle<Transform> _lookAt;
  FollowBody _body;
  FollowAim _aim;
  FollowNoise _noise;

  bool _snapped = false;
  Vec3 _basePosition{0.0f};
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
