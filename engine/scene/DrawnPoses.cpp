/*
 * Works out the pose a transform is drawn with, from records held in three vectors and found
 * through one slot per object index. BeginStep opens a step that Record fills; BeginFrame opens a
 * frame that SetDrawn and SetLead fill, so it has to come before them or it discards what they
 * set. Matrix, Position, Rotation and ToDrawn share FindCorrection, which walks up the parents and
 * returns one rigid correction to apply to a world pose.
 */
#include "engine/scene/DrawnPoses.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace salto {

void DrawnPoses::BeginStep() {
  _moved.clear();
  // Raising the stamp is what makes the slots' old indices lapse, so no pass over the slots is
  // needed.
  ++_step;
}

DrawnPoses::Slot& DrawnPoses::SlotFor(ObjectId id) {
  // New slots carry stamp 0, which matches neither counter because both start at 1, so they read
  // as empty. The returned reference holds only until a later call grows the vector.
  if (id.index >= _slots.size()) _slots.resize(id.index + 1);
  return _slots[id.index];
}

const DrawnPoses::Moved* DrawnPoses::MovedOf(const Slot& slot, ObjectId id) const {
  // The stamp is tested before indexing, because after a clear the stored index may lie past the
  // end of the vector.
  if (slot.step != _step || slot.moved == kNone) return nullptr;
  const Moved& moved = _moved[slot.moved];
  return moved.transform.Id() == id ? &moved : nullptr;
}

const DrawnPoses::Placed* DrawnPoses::PlacedOf(const Slot& slot, ObjectId id) const {
  if (slot.frame != _frame || slot.placed == kNone) return nullptr;
  const Placed& placed = _placed[slot.placed];
  return placed.transform.Id() == id ? &placed : nullptr;
}

const DrawnPoses::Led* DrawnPoses::LedOf(const Slot& slot, ObjectId id) const {
  if (slot.frame != _frame || slot.led == kNone) return nullptr;
  const Led& led = _leads[slot.led];
  return led.transform.Id() == id ? &led : nullptr;
}

void DrawnPoses::Record(const Transform& transform, const Vec3& fromPosition, const Quat& fromRotation) {
  const ObjectId id = transform.Id();
  Slot& slot = SlotFor(id);
  // A transform recorded twice in a step is drawn from its first record.
  if (MovedOf(slot, id) == nullptr) {
    slot.step = _step;
    slot.moved = static_cast<std::uint32_t>(_moved.size());
  }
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
  // Placed poses and leads share this one stamp, so both lapse together.
  ++_frame;
}

void DrawnPoses::SetLead(const Transform& transform, const Quat& turn) {
  const ObjectId id = transform.Id();
  Slot& slot = SlotFor(id);
  if (LedOf(slot, id) != nullptr) {
    _leads[slot.led].turn = turn;
    return;
  }
  // The stamp is from an earlier frame, and so is the placed index. Renewing the stamp without
  // clearing that index would make it look current.
  if (slot.frame != _frame) {
    slot.frame = _frame;
    slot.placed = kNone;
  }
  slot.led = static_cast<std::uint32_t>(_leads.size());
  _leads.push_back({Handle<Transform>(const_cast<Transform*>(&transform)), turn});
}

const DrawnPoses::Led* DrawnPoses::FindLead(const Transform& transform) const {
  const ObjectId id = transform.Id();
  const Slot* slot = SlotOf(id);
  return slot != nullptr ? LedOf(*slot, id) : nullptr;
}

Quat DrawnPoses::Lead(const Transform& transform) const {
  const Led* led = FindLead(transform);
  return led != nullptr ? led->turn : math::Identity();
}

void DrawnPoses::ApplyLead(const Transform& reference, Vec3& position, Quat& rotation) const {
  const Led* led = FindLead(reference);
  if (led == nullptr) return;
  // The drawn position already includes the lead, but a turn about a point leaves that point where
  // it is, so it still serves as the pivot.
  TurnAbout(Position(reference), led->turn, position, rotation);
}

void DrawnPoses::TurnAbout(const Vec3& pivot, const Quat& turn, Vec3& position, Quat& rotation) {
  // With the pivot at (1, 0, 0), a position of (2, 0, 0) and a quarter turn about z, the offset
  // (1, 0, 0) becomes (0, 1, 0) and the result is (1, 1, 0).
  position = pivot + turn * (position - pivot);
  rotation = glm::normalize(turn * rotation);
}

void DrawnPoses::SetDrawn(const Transform& transform, const Vec3& position, const Quat& rotation) {
  const ObjectId id = transform.Id();
  Slot& slot = SlotFor(id);
  if (PlacedOf(slot, id) != nullptr) {
    Placed& placed = _placed[slot.placed];
    placed.position = position;
    placed.rotation = rotation;
    return;
  }
  // A lead set earlier in this frame has to survive, so it is cleared only when the stamp is old.
  if (slot.frame != _frame) {
    slot.frame = _frame;
    slot.led = kNone;
  }
  slot.placed = static_cast<std::uint32_t>(_placed.size());
  _placed.push_back({Handle<Transform>(const_cast<Transform*>(&transform)), position, rotation});
}

bool DrawnPoses::OwnCorrection(const Transform& transform, const Slot& slot, Correction& out) const {
  const ObjectId id = transform.Id();
  if (const Placed* placed = PlacedOf(slot, id)) {
    out.pivot = transform.Position();
    // Chosen so that this turn times the current rotation gives the placed rotation; children get
    // the same turn about the same pivot and hang together with it.
    out.turn = placed->rotation * glm::inverse(transform.Rotation());
    out.drawnPivot = placed->position;
    return true;
  }
  const Moved* moved = MovedOf(slot, id);
  if (moved == nullptr) return false;
  // Code may have moved it since the step (a contact handler placing her on a ramp's
  // line, a turn written every frame): the step's remaining motion is taken off where
  // code put it, so the move shows and the motion stays smooth.
  if (!moved->lagKnown || moved->lagFraction != _fraction) {
    // Moving from 0 to 1 along an axis at fraction 0.25 gives 0.25 - 1 = -0.75. If code has since
    // put the transform at 3, it is drawn at 2.25.
    moved->lag = math::Lerp(moved->fromPosition, moved->toPosition, _fraction) - moved->toPosition;
    moved->turnLag = math::Slerp(moved->fromRotation, moved->toRotation, _fraction) * glm::inverse(moved->toRotation);
    moved->lagFraction = _fraction;
    moved->lagKnown = true;
  }
  const Vec3 position = transform.Position();
  const Quat rotation = transform.Rotation();
  const Vec3 drawnPosition = position + moved->lag;
  const Quat drawnRotation = glm::normalize(moved->turnLag * rotation);
  out.pivot = position;
  out.turn = drawnRotation * glm::inverse(rotation);
  out.drawnPivot = drawnPosition;
  return true;
}

bool DrawnPoses::FindCorrection(const Transform& transform, Correction& out) const {
  // Saves the walk up the parents when nothing could correct the pose.
  if (_moved.empty() && _placed.empty() && _leads.empty()) return false;
  // The nearest recorded or placed transform at or above, and the nearest lead met on
  // the way up to it (a lead above a transform drawn on its own does not reach it).
  const Led* led = nullptr;
  const Transform* ledAt = nullptr;
  bool found = false;
  for (const Transform* t = &transform; t != nullptr && !found; t = t->Parent()) {
    const Slot* slot = SlotOf(t->Id());
    if (slot == nullptr) continue;
    // Looked up before the loop can end on this transform, so a lead set on the recorded or placed
    // transform itself still counts.
    if (led == nullptr && (led = LedOf(*slot, t->Id())) != nullptr) ledAt = t;
    found = OwnCorrection(*t, *slot, out);
  }
  if (!found && led == nullptr) return false;
  // With only a lead, the start is the identity, and the pivot below comes out as the led
  // transform's own world position.
  if (!found) out = Correction{};
  if (led != nullptr) {
    // The lead turns the corrected pose about the led transform's drawn position.
    const Vec3 pivot = out.drawnPivot + out.turn * (ledAt->Position() - out.pivot);
    // Carries the correction's drawn pivot round the led transform's drawn position, so that
    // transform stays in place and only what lies off that point moves.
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
  // Read from right to left: the pivot goes to the origin, the turn is applied there, and the
  // result moves to the drawn pivot.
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
  // The pivots affect position only, so the turn alone is enough here.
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
