#pragma once
// The path follower of a pipe: every physics step it moves a rigid body along a path of
// points by distance travelled, smooths the position and the facing, and sets the body's
// velocity to match.

#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/track/StateMovePipe.h"

namespace salto::game {

/// The length table is built when the follower starts: `diffList[k]` is the path length
/// from point 0 to point k. A ride (PlayPipe) moves point 0 to the body, makes the body
/// kinematic for 0.2 s and advances `u` by step × speed per physics step while it is
/// below `length`; the path target of a step is the point at the distance reached by the
/// end of that step (so the first step already moves her), the body trails it with a
/// smoothing of step × 10 and keeps the ride's last velocity when it ends. A route of
/// fewer than two points, or of no length, is logged with the object's path and rides do
/// not start.
class MoveAlongPath final : public Component {
  SALTO_COMPONENT(MoveAlongPath)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Hands over the body to carry and the attitude of the ride.
  void SetInitPipe(RigidBody* body, StateMovePipe state);
  /// Starts a ride from where the body is.
  void PlayPipe();
  /// The point of the path at `distance` metres from its start, clamped into
  /// 0 … length − 0.0001 (the points are read from their transforms now).
  Vec3 PositionFromDistance(float distance) const;

  void OnStart() override;
  void OnPhysicsStep() override;

  /// Path length from point 0 to each point, metres (built at start).
  const std::vector<float>& DiffList() const { return diffList; }
  /// Total path length, metres.
  float Length() const { return length; }
  /// Distance travelled in the current ride.
  float U() const { return u; }
  /// A ride has been started (stays true after it ends).
  bool IsPlay() const { return isPlay; }
  /// True while a ride is under way (started and not yet at the end).
  bool IsRiding() const { return isPlay && u < length; }
  /// The attitude of the ride.
  StateMovePipe GetStateMovePipe() const { return _stateMovePipe; }
  /// The body handed over, or nullptr.
  RigidBody* Body() const { return rb.Get(); }

  /// Travel speed along the path, m/s.
  float speed = 10.0f;
  /// The path points in order; at least two.
  std::vector<Handle<Transform>> route;

 private:
  static float remap(float val, float in1, float in2, float out1, float out2);
  bool HasUsableRoute() const;

  Handle<RigidBody> rb;
  std::vector<float> diffList;
  float length = 0.0f;
  float u = 0.0f;
  Vec3 pos{0.0f};
  Vec3 posOld{0.0f};
  bool isPlay = false;
  Quat rot{0.0f, 0.0f, 0.0f, 0.0f};  ///< all components 0 until the first ride step
  StateMovePipe _stateMovePipe = StateMovePipe::Bottom;
};

}  // namespace salto::game
