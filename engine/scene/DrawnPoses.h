#pragma once
// Where objects moved by fixed steps are drawn.
//
// Physics runs in steps of its own length (0.02 s in a level) while frames come at the
// display's rate, so a frame falls somewhere between two steps: a stepped object drawn
// where its last step left it stands still in a frame without a step and jumps in a frame
// with two. The stepper (the physics world) records, for every transform a step moved,
// its world pose at the start and at the end of the last step; what is drawn is the pose
// in between at the fraction of a step the frame's time has reached since that step
// (`Time::StepFraction()`: the accumulator's remainder over the step). The drawn picture
// is therefore one step behind the simulation, and smooth.
//
// Only drawing reads these poses (the render gather, skinned bones, the follow camera's
// target). Game code reads its transforms: the stepped values, so every rule and every
// replay gives the same result with or without interpolation.
//
// - A moved transform's children are drawn with it (a child's drawn matrix is its
//   nearest recorded ancestor's correction applied to its own world matrix), unless they
//   were recorded themselves.
// - A transform that code moved after the step (a contact handler placing her on a
//   ramp's line, a turn written in every frame on a slide) is drawn where code put it
//   less the part of the step's motion the frame has not reached: the move shows at
//   once and the motion stays smooth.
// - Drawing code may place a transform for the current frame (`SetDrawn`: the ragdoll's
//   bones drawn from the limbs' drawn poses); that wins over the step records and is
//   forgotten at the next frame.
// - Drawing code may also turn a transform ahead of its drawn pose for the current frame
//   (`SetLead`: her spin drawn at the rate the player set in this frame, before a step
//   has run at it). The turn is about the transform's drawn position and carries what
//   hangs below it unless that is recorded or placed itself; `ApplyLead` brings a pose
//   drawn apart from the transform (a ragdoll limb) along. Forgotten at the next frame.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace salto {

class Transform;

class DrawnPoses {
 public:
  // Stepping side ------------------------------------------------------------------------
  /// Whether anything is drawn: a run that draws nothing (headless) does not record what
  /// the steps move. The renderer says so at every frame it draws; true until then.
  void SetRecording(bool recording) { _recording = recording; }
  bool Recording() const { return _recording; }
  /// A new step begins: the records of the previous one are dropped.
  void BeginStep();
  /// The step moved `transform` from this world pose to its current one.
  void Record(const Transform& transform, const Vec3& fromPosition, const Quat& fromRotation);
  /// A new frame begins: the poses drawing code placed with SetDrawn are dropped.
  void BeginFrame();

  // Drawing side -------------------------------------------------------------------------
  /// The fraction of a step between the last step and the frame being drawn, 0…1.
  void SetFraction(float fraction) { _fraction = fraction; }
  float Fraction() const { return _fraction; }

  /// The world matrix `transform` is drawn with.
  Mat4 Matrix(const Transform& transform) const;
  Vec3 Position(const Transform& transform) const;
  Quat Rotation(const Transform& transform) const;

  /// Moves a world pose the way `reference` (its nearest recorded or placed ancestor) is
  /// moved for drawing: a pose given relative to the stepped `reference` comes out
  /// relative to the drawn one.
  void ToDrawn(const Transform& reference, Vec3& position, Quat& rotation) const;

  /// Places `transform` (and what hangs below it) for drawing in this frame only.
  void SetDrawn(const Transform& transform, const Vec3& position, const Quat& rotation);

  /// Turns `transform` (and what hangs below it) by `turn`, a world rotation about its
  /// drawn position, on top of its drawn pose, for drawing in this frame only.
  void SetLead(const Transform& transform, const Quat& turn);
  /// The lead set on `transform` in this frame (the identity when none is).
  Quat Lead(const Transform& transform) const;
  /// Turns a drawn world pose by the lead of `reference`, about the reference's drawn
  /// position: a pose drawn apart from the transform (a limb) turns with it.
  void ApplyLead(const Transform& reference, Vec3& position, Quat& rotation) const;
  /// Turns a world pose by `turn` about `pivot` (what ApplyLead does with the lead of a
  /// reference; for callers that turn many poses by one lead it looked up once).
  static void TurnAbout(const Vec3& pivot, const Quat& turn, Vec3& position, Quat& rotation);

  /// Number of transforms the last step moved (tests, tools).
  std::size_t RecordCount() const { return _moved.size(); }

 private:
  struct Moved {
    Handle<Transform> transform;
    Vec3 fromPosition{0.0f};
    Quat fromRotation = math::Identity();
    Vec3 toPosition{0.0f};
    Quat toRotation = math::Identity();
    // The step's motion not yet reached at `lagFraction`, worked out once per fraction:
    // drawn = (lag + position, turnLag · rotation) of where the transform is now.
    mutable bool lagKnown = false;
    mutable float lagFraction = 0.0f;
    mutable Vec3 lag{0.0f};
    mutable Quat turnLag = math::Identity();
  };
  struct Placed {
    Handle<Transform> transform;
    Vec3 position{0.0f};
    Quat rotation = math::Identity();
  };
  struct Led {
    Handle<Transform> transform;
    Quat turn = math::Identity();
  };
  /// A rigid correction: drawn = offset · turn · world (about `pivot`).
  struct Correction {
    Vec3 pivot{0.0f};
    Quat turn = math::Identity();
    Vec3 drawnPivot{0.0f};
  };
  /// Where a transform's records are, by the slot of its object id: the step's record is
  /// valid while `step` is the current step's stamp, the placed pose and the lead while
  /// `frame` is the current frame's. Each record's own handle confirms the id (a slot is
  /// reused by other objects), so a lookup is a few loads however many records there are.
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  struct Slot {
    std::uint64_t step = 0;
    std::uint64_t frame = 0;
    std::uint32_t moved = kNone;
    std::uint32_t placed = kNone;
    std::uint32_t led = kNone;
  };

  /// The correction of the nearest recorded or placed transform at or above `transform`,
  /// or false when there is none.
  bool FindCorrection(const Transform& transform, Correction& out) const;
  bool OwnCorrection(const Transform& transform, const Slot& slot, Correction& out) const;
  const Slot* SlotOf(ObjectId id) const { return id.index < _slots.size() ? &_slots[id.index] : nullptr; }
  Slot& SlotFor(ObjectId id);
  const Moved* MovedOf(const Slot& slot, ObjectId id) const;
  const Placed* PlacedOf(const Slot& slot, ObjectId id) const;
  const Led* LedOf(const Slot& slot, ObjectId id) const;
  const Led* FindLead(const Transform& transform) const;

  std::vector<Moved> _moved;
  std::vector<Placed> _placed;
  std::vector<Led> _leads;
  std::vector<Slot> _slots;
  std::uint64_t _step = 1;
  std::uint64_t _frame = 1;
  float _fraction = 1.0f;
  bool _recording = true;
};

/// Where the running engine draws `transform` (its world placement when no engine runs).
Mat4 DrawnMatrix(const Transform& transform);
Vec3 DrawnPosition(const Transform& transform);
Quat DrawnRotation(const Transform& transform);

}  // namespace salto
