#include "game/track/MoveAlongPath.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto::game {

void MoveAlongPath::Reflect(FieldBuilder<Component>& f) {
  f.Add("route", &MoveAlongPath::route);
  f.Add("speed", &MoveAlongPath::speed);
}

float MoveAlongPath::remap(float val, float in1, float in2, float out1, float out2) {
  return (val - in1) * (out2 - out1) / (in2 - in1) + out1;
}

void MoveAlongPath::SetInitPipe(RigidBody* body, StateMovePipe state) {
  rb = body;
  _stateMovePipe = state;
}

void MoveAlongPath::OnStart() {
  diffList.assign(1, 0.0f);
  length = 0.0f;
  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    const Transform* a = route[i].Get();
    const Transform* b = route[i + 1].Get();
    if (a == nullptr || b == nullptr) {
      LogError("MoveAlongPath on {}: route/{} is not set; the path ends before it", GetSceneObject().Path(),
               a == nullptr ? i : i + 1);
      break;
    }
    length += glm::distance(a->Position(), b->Position());
    diffList.push_back(length);
  }
  if (!HasUsableRoute()) {
    LogError("MoveAlongPath on {}: the route needs at least two points and a length above 0 (it has {} point(s), "
             "length {}); the pipe carries nobody",
             GetSceneObject().Path(), route.size(), length);
  }
}

bool MoveAlongPath::HasUsableRoute() const { return diffList.size() >= 2 && length > 0.0f; }

Vec3 MoveAlongPath::PositionFromDistance(float distance) const {
  if (!HasUsableRoute()) {
    const Transform* first = !route.empty() ? route.front().Get() : nullptr;
    return first != nullptr ? first->Position() : GetTransform().Position();
  }
  const float d = std::clamp(distance, 0.0f, length - 0.0001f);
  const std::size_t segments = diffList.size() - 1;
  std::size_t i = 0;
  for (std::size_t k = 0; k < segments; ++k) {
    if (diffList[k] <= d && d < diffList[k + 1]) {
      i = k;
      break;
    }
  }
  const float f = math::Clamp01(remap(d, diffList[i], diffList[i + 1], 0.0f, 1.0f));
  const Transform* from = route[i].Get();
  const Transform* to = route[i + 1].Get();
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
  if (!HasUsableRoute()) {
    LogError("MoveAlongPath on {}: the route cannot be ridden; nothing moves", GetSceneObject().Path());
    return;
  }
  if (Transform* first = route.front().Get()) first->SetPosition(body->GetTransform().Position());
  body->SetVelocity(Vec3(0.0f));
  isPlay = true;
  u = 0.0f;
  posOld = body->GetTransform().Position();
  pos = PositionFromDistance(0.0f);
  body->SetKinematic(true);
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
  pos = pos + (target - pos) * math::Clamp01(step * 10.0f);
  body->SetVelocity((pos - posOld) / step);
  const Quat look = math::LookRotation(pos - posOld, GetTransform().Right());
  rot = math::NLerp(rot, look, math::Clamp01(step * 5.0f));
  Transform& carried = body->GetTransform();
  carried.SetRotation(rot);
  carried.RotateLocal(_stateMovePipe == StateMovePipe::Top ? Vec3(0.0f, -90.0f, 90.0f) : Vec3(0.0f, 90.0f, 90.0f));
  carried.SetPosition(pos);
  posOld = pos;
  u += step * speed;
}

}  // namespace salto::game
