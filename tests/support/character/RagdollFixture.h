#pragma once
// A physics scene with the girl: her animated model (the shipped skeleton, playing the
// shipped controller) under /Girl/Player, and the humanoid rig the ragdoll builder makes
// for her under /Girl/Ragdoll, on a floor. Frames are single 0.02 s physics steps.
//
// `Mover` carries the player along like the game's run and air spin: a kinematic body
// moved in each physics step at a constant velocity, spinning about a pivot.

#include <string>
#include <vector>

#include "engine/character/ActiveRagdoll.h"
#include "engine/character/Animator.h"
#include "engine/character/RagdollBuilder.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {

/// Moves its object's kinematic body every physics step (the player's run and spin).
class Mover final : public Component {
  SALTO_COMPONENT(Mover)

 public:
  Vec3 velocity{0.0f};  ///< m/s
  Vec3 spin{0.0f};      ///< degrees per second about the world axes
  Vec3 pivot{0.0f};     ///< the spin's centre, in the object's own frame

  void OnPhysicsStep() override;
};

class RagdollFixture : public PhysicsFixture {
 public:
  static constexpr const char* kPlayer = "/Girl/Player";
  static constexpr const char* kModel = "/Girl/Player/Model";
  static constexpr const char* kRig = "/Girl/Ragdoll";

  /// Registers the character and render components; the shipped assets are used.
  RagdollFixture();

  /// Loads the floor (its top at y = 0, unless `floor` is false) and the girl standing at
  /// `position`, facing +z, and builds her rig. The player's origin is at her middle,
  /// 0.9 m up (her model hangs 0.9 m below it); it carries a kinematic capsule on the
  /// "Player" layer and a Mover (at rest).
  void LoadGirl(const Vec3& position = Vec3(0.0f), bool floor = true);

  ActiveRagdoll& Rig() { return *_rig; }
  Animator& GirlAnimator() { return Get<Animator>(kModel); }
  Skeleton& GirlSkeleton() { return Get<Skeleton>(kModel); }
  Mover& PlayerMover() { return Get<Mover>(kPlayer); }
  RigidBody& Limb(const std::string& joint) { return Get<RigidBody>(std::string(kRig) + "/" + joint); }
  /// The muscle index of the limb that follows `joint`.
  std::size_t MuscleOf(const std::string& joint);

  /// The largest distance, over all limbs, between a limb and its animated placement:
  /// both its origin (at its joint) and its centre of mass are compared.
  float WorstFollowError() { return WorstFollowErrorOf(*_rig); }
  static float WorstFollowErrorOf(const ActiveRagdoll& rig);
  /// World position of a skeleton joint as drawn (after the rig's mapping).
  Vec3 DrawnJoint(const std::string& joint);

  /// The death settings: pin 0.3, muscle 0.3, mapping 0.98, the Animator disabled.
  void Die();
  /// The game's limb throw: each limb stopped and pushed by (0, 2100, 1800.0001) N for a
  /// step (or by `force`), the player's body by (0, 30, 0) N.
  void ThrowLimbs(const Vec3& force = Vec3(0.0f, 2100.0f, 1800.0001f));

  /// Per jointed limb: the gap between its joint point on the limb and on its parent
  /// (metres; the rig is "in one piece" while these stay small). Checks for NaN too.
  float WorstJointGap();
  /// How far (degrees) the joints are past their limits now, the worst of all joints;
  /// names it in `which`. Angles are measured from the layout the rig was built in: a
  /// hinge's turn about its axis, a cone's swing of its axis.
  float WorstLimitExcess(std::string* which = nullptr);
  /// The settings the rig was built from.
  const RagdollSettings& Settings() const { return _settings; }

 private:
  ActiveRagdoll* _rig = nullptr;
  RagdollSettings _settings;
  /// Per muscle: where its joint sits on the parent limb, in the parent's frame.
  std::vector<Vec3> _anchorsOnParent;
  /// Per muscle: its rotation relative to its parent limb as built.
  std::vector<Quat> _builtRelative;
};

}  // namespace salto::test
