#pragma once
// The path follower of a pipe: every physics step it moves a rigid body along a path of
// points by distance travelled, smooths the position and the facing, and sets the body's
// velocity to match.

#include <string>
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
/// smoothing of step × 10 and keeps the ride's last velocity when it ends. Two points in
/// a row in one place make a segment of no length, which the ride skips. A scene file
/// holding a follower that could never carry her through (WhyItCannotCarry) does not
/// load; one made so after its load (by code) is logged with the object's path when it
/// starts, and rides do not start.
class MoveAlongPath final : public Component {
  SALTO_COMPONENT(MoveAlongPath)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Hands over the body to carry and the attitude of the ride.
  void SetInitPipe(RigidBody* body, StateMovePipe state);
  /// Starts a ride from where the body is (nothing when the follower cannot carry).
  void PlayPipe();
  /// Why a ride along the route as its points stand now could never carry her through
  /// (fewer than two set points before the first unset entry, no length or no finite
  /// length, a speed outside kMinSpeed…kMaxSpeed); empty when it can. The level check
  /// reports the same text.
  std::string WhyItCannotCarry() const;
  /// The scene loader refuses a file in which a follower cannot carry anyone.
  std::string LoadProblem() const { return WhyItCannotCarry(); }
  /// The follower has started and can carry a body: its length table has two or more
  /// points, a finite length above 0, and the speed lies in kMinSpeed…kMaxSpeed.
  bool CanCarry() const;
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

  /// Travel speed along the path, m/s; a file's value must lie in kMinSpeed…kMaxSpeed
  /// (a slower ride would hold her in the pipe for as good as ever).
  float speed = 10.0f;
  static constexpr double kMinSpeed = 0.5;
  static constexpr double kMaxSpeed = 1000.0;
  /// The path points in order; at least two.
  std::vector<Handle<Transform>> route;

 private:
  static float remap(float val, float in1, float in2, float out1, float out2);
  /// The length table of `route` as its points stand now: the path length from point 0 to
  /// each point, up to the first unset entry.
  static std::vector<float> Measure(const std::vector<Handle<Transform>>& route);
  /// Why a table and a speed cannot carry anyone; empty when they can.
  static std::string Unusable(const std::vector<float>& table, std::size_t entries, float speed);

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
