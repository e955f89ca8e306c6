#pragma once
// The player's jump arc: from where she is, over the height of a high marker at half the
// horizontal distance, to a destination marker, at a constant horizontal speed. The arc
// is flown by setting the root body's velocity every physics step; once the destination
// has been passed horizontally the body is handed back to gravity.

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/player/IJumpBehavior.h"

namespace salto::game {

class PlayerHandler;

/// Added by the player's set-up to the player's own object (never placed in a scene
/// file). Per physics step while an arc is flown, with z the fraction of the horizontal
/// distance covered so far, the body's velocity becomes
///   (0, (targetY − y) / step, 0) + speed · dirXZ,
///   targetY = startY + z·dh + 4·z·(1 − z)·(h − dh/2),
/// so the whole height error closes in one step. "LandingAnimation" is logged once z
/// passes l = 1 − speed·jumpSecondPartTime / ds, and "Ground" (gravity back on, arc
/// over) once z passes 1.
class JumpPhysics final : public Component, public IJumpBehavior {
  SALTO_COMPONENT(JumpPhysics)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  void Init(float force) override;
  void Jump(float force, Transform* source, Transform* destination, Transform* high, bool isXoffset) override;
  void Deactivate() override;

  void OnPhysicsStep() override;

  /// True while an arc is flown.
  bool IsJump() const { return _isJump; }
  /// Horizontal speed of the arc, m/s.
  float Speed() const { return _speed; }
  /// Horizontal distance from the start to the destination, metres.
  float Ds() const { return _ds; }
  /// Height of the destination minus that of the start, metres.
  float Dh() const { return _dh; }
  /// Height of the high marker above the start, metres.
  float H() const { return _h; }
  /// Start and destination of the arc, and the unit horizontal direction between them.
  const Vec3& StartPos() const { return _startPos; }
  const Vec3& EndPos() const { return _endPos; }
  const Vec3& DirXZ() const { return _dirXZ; }
  /// The fraction l of the horizontal distance after which the last jumpSecondPartTime
  /// seconds of the flight begin.
  float L() const { return l; }
  /// The fraction l has been passed ("LandingAnimation"); the destination has been passed ("Ground").
  bool IsJumpSecondPart() const { return isJumpSecondPart; }
  bool IsGrounding() const { return isGrounding; }
  /// The arc's height at fraction z of the horizontal distance (the parabola above).
  float TargetY(float z) const;

  /// Seconds before the landing at which "LandingAnimation" is logged.
  float jumpSecondPartTime = 0.2f;

 private:
  Handle<PlayerHandler> _playerHandler;
  float _ds = 0.0f;
  float _dh = 0.0f;
  float _speed = 0.0f;
  Vec3 _startPos{0.0f};
  Vec3 _endPos{0.0f};
  float _h = 0.0f;
  Vec3 _dirXZ{0.0f};
  Handle<Transform> _source;       ///< stored, not read again
  Handle<Transform> _destination;  ///< stored, not read again
  Handle<Transform> _high;         ///< stored, not read again
  bool _isJump = false;
  float l = 0.0f;
  bool isJumpSecondPart = false;
  bool isGrounding = false;
};

}  // namespace salto::game
