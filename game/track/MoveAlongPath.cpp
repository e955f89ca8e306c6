/*
 * Carries a body along a polyline by distance travelled. OnStart measures the route into
 * `diffList`, SetInitPipe hands over the body, PlayPipe resets the ride, and OnPhysicsStep then
 * advances `u` and asks PositionFromDistance for the point to trail. The table is fixed at start
 * while point positions are read live, so points moved later change the shape of the path but not
 * its stored distances. SetInitPipe must come before PlayPipe, which otherwise logs an error and
 * starts nothing.
 */
#include "game/track/MoveAlongPath.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto::game {

void MoveAlongPath::Reflect(FieldBuilder<Component>& f) {
  f.Add("route", &MoveAlongPath::route);
  f.Add("speed", &MoveAlongPath::speed, Range{kMinSpeed, kMaxSpeed});
}

// Maps `val` linearly from one range to another without clamping: 7 in 4…10 onto 0…1 gives 3 × 1 /
// 6 = 0.5. `in1` and `in2` must differ.
float MoveAlongPath::remap(float val, float in1, float in2, float out1, float out2) {
  return (val - in1) * (out2 - out1) / (in2 - in1) + out1;
}

void MoveAlongPath::SetInitPipe(RigidBody* body, StateMovePipe state) {
  rb = body;
  _stateMovePipe = state;
}

std::vector<float> MoveAlongPath::Measure(const std::vector<Handle<Transform>>& route) {
  std::vector<float> table;
  float length = 0.0f;
  for (std::size_t i = 0; i < route.size(); ++i) {
    const Transform* point = route[i].Get();
    // Stopping at the first gap keeps the previous point valid for the distance below and makes
    // the table's size the index of the unset entry. Points 3 m and then 4 m apart give 0, 3, 7.
    if (point == nullptr) break;
    if (i > 0) length += glm::distance(route[i - 1].Get()->Position(), point->Position());
    table.push_back(length);
  }
  return table;
}

std::string MoveAlongPath::Unusable(const std::vector<float>& table, std::size_t entries, float speed) {
  if (table.size() < 2) {
    // Equal sizes mean that every entry was set and the route is merely short; otherwise an unset
    // entry cut it off.
    return table.size() == entries
               ? fmt::format("the route has {} point(s): a ride needs two or more", table.size())
               : fmt::format("the route has {} point(s) before its unset entry {}: a ride needs two or more",
                             table.size(), table.size());
  }
  const float length = table.back();
  if (!(length > 0.0f)) return "the route has no length: its points all lie in one place";
  if (!std::isfinite(length)) return "the route's length is beyond a float: the ride would never end";
  // The negated range also refuses a NaN speed, which would pass a test for too low or too high.
  if (!(speed >= kMinSpeed && speed <= kMaxSpeed)) {
    return fmt::format("MoveAlongPath.speed is {}: a ride needs a speed from {} to {} m/s", speed, kMinSpeed, kMaxSpeed);
  }
  return {};
}

std::string MoveAlongPath::WhyItCannotCarry() const { return Unusable(Measure(route), route.size(), speed); }

// Judges the table stored at start, not the live points, so it answers false before OnStart. The
// entry count passed here affects only the wording of the reason, which is dropped.
bool MoveAlongPath::CanCarry() const { return Unusable(diffList, diffList.size(), speed).empty(); }

void MoveAlongPath::OnStart() {
  diffList = Measure(route);
  length = diffList.empty() ? 0.0f : diffList.back();
  if (diffList.size() < route.size()) {
    LogError("MoveAlongPath on {}: route/{} is not set; the path ends before it", GetSceneObject().Path(),
             diffList.size());
  }
  if (const std::string why = Unusable(diffList, route.size(), speed); !why.empty()) {
    LogError("MoveAlongPath on {}: {}; the pipe carries nobody", GetSceneObject().Path(), why);
  }
}

Vec3 MoveAlongPath::PositionFromDistance(float distance) const {
  if (diffList.size() < 2 || !(length > 0.0f)) {
    const Transform* first = !route.empty() ? route.front().Get() : nullptr;
    return first != nullptr ? first->Position() : GetTransform().Position();
  }
  // With a table of 0, 3, 7 and a distance of 5, the search finds the entry 7, so the segment runs
  // from 3 to 7 and f = (5 − 3) / 4 = 0.5. The first entry is 0 and never lies beyond d, so `end`
  // is at least 1.
  const float d = std::clamp(distance, 0.0f, length - 0.0001f);
  // The segment whose end lies beyond d: the table only grows, so a segment of no length
  // (two points in one place) is never the one found. Where length − 0.0001 rounds to the
  // length itself (a long route), the last segment that has a length.
  std::size_t end = static_cast<std::size_t>(std::upper_bound(diffList.begin(), diffList.end(), d) - diffList.begin());
  if (end >= diffList.size()) {
    end = diffList.size() - 1;
    while (end > 1 && !(diffList[end - 1] < diffList[end])) --end;
  }
  const std::size_t i = end - 1;
  const float f = math::Clamp01(remap(d, diffList[i], diffList[end], 0.0f, 1.0f));
  const Transform* from = route[i].Get();
  const Transform* to = route[end].Get();
  if (from == nullptr || to == nullptr) return from != nullptr ? from->Position() : GetTransform().Position();
  const Vec3 a = from->Position();
  const Vec3 b = to->Position();
  return a + (b - a) * f;
}

void MoveAlongPath::PlayPipe() {
  RigidBody* body = rb.Get();
  if (body == nullptr) {
    LogError("MoveAlongPath on {}: a ride started before a body was handed over; nothing moves", GetSceneObject().Path());
    return;
  }
  if (!CanCarry()) {
    LogError("MoveAlongPath on {}: the route cannot be ridden; nothing moves", GetSceneObject().Path());
    return;
  }
  // Point 0 moves first, so that the path's start read below is the body's own place and the ride
  // begins without a jump. The stored lengths are not measured again.
  if (Transform* first = route.front().Get()) first->SetPosition(body->GetTransform().Position());
  body->SetVelocity(Vec3(0.0f));
  isPlay = true;
  u = 0.0f;
  posOld = body->GetTransform().Position();
  pos = PositionFromDistance(0.0f);
  body->SetKinematic(true);
  // A copy of the handle, so the body made kinematic here is the one released, even if another is
  // handed over within the 0.2 s.
  const Handle<RigidBody> carried = rb;
  DeferredCall::After(0.2f, *this, [carried] {
    if (RigidBody* b = carried.Get()) b->SetKinematic(false);
  });
}

void MoveAlongPath::OnPhysicsStep() {
  if (Input::GetKeyDown(Key::A) && IsAlive(rb)) PlayPipe();  // a developer shortcut
  if (!isPlay || !(u < length)) return;
  RigidBody* body = rb.Get();
  if (body == nullptr) return;
  const float step = Time::DeltaTime();
  // The path's point is read where the ride has got to by the end of this step, so the
  // first step already carries her into the pipe: read at the start of the step, the
  // first target is where she entered and she stood still for a step at the mouth.
  const Vec3 target = PositionFromDistance(u + step * speed);
  // With a step of 0.02 s the position closes 0.2 of its gap to the target, and the facing below
  // 0.1 of its own; the clamp prevents overshoot on long steps.
  pos = pos + (target - pos) * math::Clamp01(step * 10.0f);
  body->SetVelocity((pos - posOld) / step);
  const Quat look = math::LookRotation(pos - posOld, GetTransform().Right());
  rot = math::NLerp(rot, look, math::Clamp01(step * 5.0f));
  Transform& carried = body->GetTransform();
  carried.SetRotation(rot);
  // The attitude offset goes onto the transform only. `rot` keeps the plain facing, so the quarter
  // turns do not add up from step to step.
  carried.RotateLocal(_stateMovePipe == StateMovePipe::Top ? Vec3(0.0f, -90.0f, 90.0f) : Vec3(0.0f, 90.0f, 90.0f));
  carried.SetPosition(pos);
  // Updated only after the velocity and facing have used the old value; both come from the
  // distance moved in this step.
  posOld = pos;
  u += step * speed;
}

}  // namespace salto::game
