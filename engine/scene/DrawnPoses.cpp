#include "engine/scene/DrawnPoses.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace salto {

void DrawnPoses::BeginStep() { _moved.clear(); }

void DrawnPoses::Record(const Transform& transform, const Vec3& fromPosition, const Quat& fromRotation) {
  Moved moved;
  moved.transform = Handle<Transform>(const_cast<Transform*>(&transform));
  moved.fromPosition = fromPosition;
  moved.fromRotation = fromRotation;
  moved.toPosition = transform.Position();
  moved.toRotation = transform.Rotation();
  _moved.push_back(moved);
}

void DrawnPoses::BeginFrame() {
  _placed.clear();
  _leads.clear();
}

void DrawnPoses::SetLead(const Transform& transform, const Quat& turn) {
  const ObjectId id = transform.Id();
  for (Led& led : _leads) {
    if (led.transform.Id() == id) {
      led.turn = turn;
      return;
    }
  }
  _leads.push_back({Handle<Transform>(const_cast<Transform*>(&transform)), turn});
}

const DrawnPoses::Led* DrawnPoses::FindLead(const Transform& transform) const {
  const ObjectId id = transform.Id();
  for (const Led& led : _leads) {
    if (led.transform.Id() == id) return &led;
  }
  return nullptr;
}

Quat DrawnPoses::Lead(const Transform& transform) const {
  const Led* led = FindLead(transform);
  return led != nullptr ? led->turn : math::Identity();
}

void DrawnPoses::ApplyLead(const Transform& reference, Vec3& position, Quat& rotation) const {
  const Led* led = FindLead(reference);
  if (led == nullptr) return;
  TurnAbout(Position(reference), led->turn, position, rotation);
}

void DrawnPoses::TurnAbout(const Vec3& pivot, const Quat& turn, Vec3& position, Quat& rotation) {
  position = pivot + turn * (position - pivot);
  rotation = glm::normalize(turn * rotation);
}

void DrawnPoses::SetDrawn(const Transform& transform, const Vec3& position, const Quat& rotation) {
  const ObjectId id = transform.Id();
  for (Placed& placed : _placed) {
    if (placed.transform.Id() == id) {
      placed.position = position;
      placed.rotation = rotation;
      return;
    }
  }
  _placed.push_back({Handle<Transform>(const_cast<Transform*>(&transform)), position, rotation});
}

bool DrawnPoses::OwnCorrection(const Transform& transform, Correction& out) const {
  const ObjectId id = transform.Id();
  for (const Placed& placed : _placed) {
    if (placed.transform.Id() != id) continue;
    out.pivot = transform.Position();
    out.turn = placed.rotation * glm::inverse(transform.Rotation());
    out.drawnPivot = placed.position;
    return true;
  }
  for (const Moved& moved : _moved) {
    if (moved.transform.Id() != id) continue;
    // Code may have moved it since the step (a contact handler placing her on a ramp's
    // line, a turn written every frame): the step's remaining motion is taken off where
    // code put it, so the move shows and the motion stays smooth.
    const Vec3 position = transform.Position();
    const Quat rotation = transform.Rotation();
    const Vec3 lag = math::Lerp(moved.fromPosition, moved.toPosition, _fraction) - moved.toPosition;
    const Quat turnLag = math::Slerp(moved.fromRotation, moved.toRotation, _fraction) * glm::inverse(moved.toRotation);
    const Vec3 drawnPosition = position + lag;
    const Quat drawnRotation = glm::normalize(turnLag * rotation);
    out.pivot = position;
    out.turn = drawnRotation * glm::inverse(rotation);
    out.drawnPivot = drawnPosition;
    return true;
  }
  return false;
}

bool DrawnPoses::FindCorrection(const Transform& transform, Correction& out) const {
  if (_moved.empty() && _placed.empty() && _leads.empty()) return false;
  // The nearest recorded or placed transform at or above, and the nearest lead met on
  // the way up to it (a lead above a transform drawn on its own does not reach it).
  const Led* led = nullptr;
  const Transform* ledAt = nullptr;
  bool found = false;
  for (const Transform* t = &transform; t != nullptr && !found; t = t->Parent()) {
    if (led == nullptr && (led = FindLead(*t)) != nullptr) ledAt = t;
    found = OwnCorrection(*t, out);
  }
  if (!found && led == nullptr) return false;
  if (!found) out = Correction{};
  if (led != nullptr) {
    // The lead turns the corrected pose about the led transform's drawn position.
    const Vec3 pivot = out.drawnPivot + out.turn * (ledAt->Position() - out.pivot);
    out.drawnPivot = pivot + led->turn * (out.drawnPivot - pivot);
    out.turn = glm::normalize(led->turn * out.turn);
  }
  return true;
}

void DrawnPoses::ToDrawn(const Transform& reference, Vec3& position, Quat& rotation) const {
  Correction c;
  if (!FindCorrection(reference, c)) return;
  position = c.drawnPivot + c.turn * (position - c.pivot);
  rotation = glm::normalize(c.turn * rotation);
}

Mat4 DrawnPoses::Matrix(const Transform& transform) const {
  Correction c;
  if (!FindCorrection(transform, c)) return transform.LocalToWorld();
  const Mat4 correction =
      glm::translate(Mat4(1.0f), c.drawnPivot) * glm::mat4_cast(c.turn) * glm::translate(Mat4(1.0f), -c.pivot);
  return correction * transform.LocalToWorld();
}

Vec3 DrawnPoses::Position(const Transform& transform) const {
  Correction c;
  if (!FindCorrection(transform, c)) return transform.Position();
  return c.drawnPivot + c.turn * (transform.Position() - c.pivot);
}

Quat DrawnPoses::Rotation(const Transform& transform) const {
  Correction c;
  if (!FindCorrection(transform, c)) return transform.Rotation();
  return glm::normalize(c.turn * transform.Rotation());
}

Mat4 DrawnMatrix(const Transform& transform) {
  const Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetDrawnPoses().Matrix(transform) : transform.LocalToWorld();
}

Vec3 DrawnPosition(const Transform& transform) {
  const Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetDrawnPoses().Position(transform) : transform.Position();
}

Quat DrawnRotation(const Transform& transform) {
  const Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetDrawnPoses().Rotation(transform) : transform.Rotation();
}

}  // namespace salto
