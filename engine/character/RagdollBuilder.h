#pragma once
// Makes an active-ragdoll rig for a skeleton: one limb object per muscle with its rigid
// body, collider(s) and joint to the parent limb, and the ActiveRagdoll that drives them.
//
// A rig is described by plain settings (RagdollSettings): the limbs with their shapes,
// masses and joints. `Humanoid` fits the settings to a humanoid skeleton's bind pose.
// `Describe` turns settings into a scene-file object entry (what the girl's prefab holds,
// assets/prefabs/girl_ragdoll.json); `Build` makes the same objects in a running scene.
//
// Layout of what is made (see ActiveRagdoll.h): the rig object, a sibling of the animated
// character, at the placement of the character's model (the skeleton's object); below it
// one object per limb, named after the joint it follows and placed at that joint. The
// limbs are laid out in the "build pose": the bind pose with each limb turned by its
// `buildTurn`, which puts every joint in the middle of its range when the joints are made
// (a joint's limits are measured from the pose in which it is built, and cones are
// symmetric about it). The first physics step moves the limbs onto the animated pose.

#include <memory>
#include <string>
#include <vector>

#include "engine/character/ActiveRagdoll.h"
#include "engine/character/Skeleton.h"
#include "engine/core/Result.h"
#include "engine/physics/Joint.h"
#include "engine/scene/Fields.h"

namespace salto {

enum class LimbShape : std::uint8_t { Capsule, Box, Sphere };

/// One collider of a limb, in the limb's frame (its joint's frame: origin at the joint).
struct RagdollCollider {
  LimbShape shape = LimbShape::Capsule;
  Vec3 center{0.0f};
  Vec3 size{0.1f};       ///< box: full edge lengths, metres
  float radius = 0.05f;  ///< capsule and sphere, metres
  float height = 0.2f;   ///< capsule: total height along the limb's y axis, caps included
};

/// How one limb is made.
struct RagdollLimb {
  std::string joint;   ///< the skeleton joint it follows; also the name of its object
  std::string parent;  ///< the limb it hangs from; empty for the root limb
  std::vector<RagdollCollider> colliders;
  float mass = 1.0f;  ///< kilograms

  // The joint to the parent limb (unused for the root limb); axes in the limb's frame,
  // limits in degrees (see Joint.h).
  JointKind kind = JointKind::ConeTwist;
  Vec3 axis{0.0f, -1.0f, 0.0f};
  Vec3 swingAxis{0.0f, 0.0f, 1.0f};
  float swingLimit1 = 30.0f;  ///< cone: swing toward the swing axis
  float swingLimit2 = 30.0f;  ///< cone: swing about the swing axis
  float twistLimit = 20.0f;   ///< cone: twist about the axis
  float lowerLimit = 0.0f;    ///< hinge
  float upperLimit = 0.0f;    ///< hinge
  float spring = 0.0f;        ///< drive at full muscle weight, 1/s² per unit of inertia
  float damper = 0.0f;        ///< 1/s per unit of inertia
  /// Euler degrees: the limb's turn relative to its bind pose while the joints are built
  /// (the middle of its range).
  Vec3 buildTurn{0.0f};
};

/// The limbs of a rig, parents before children.
struct RagdollSettings {
  std::vector<RagdollLimb> limbs;
  std::string layer = "Ragdoll";  ///< collision layer of every limb collider
  float angularDrag = 1.0f;       ///< of every limb body, 1/s
  /// Cap on every limb's spin, degrees per second: well above what the clips and the air
  /// spin ask, low enough that a hard throw cannot whip a light forearm through its limits.
  float maxAngularSpeed = 1500.0f;
  /// Swept (continuous) collision for the limbs. Off: in a fast tucked spin the limbs pass
  /// close by each other at several metres a second, and a sweep stops a limb at the first
  /// neighbour it grazes, leaving it behind its pose; limbs are thick enough for the track.
  bool continuous = false;

  /// The sum of the limbs' masses, kilograms.
  float TotalMass() const;
  /// The limb that follows `joint`, or nullptr.
  const RagdollLimb* Find(std::string_view joint) const;
};

class RagdollBuilder {
 public:
  /// Twelve limbs for a humanoid skeleton (HumanoidJoint.h): hips, spine, chest, the neck
  /// (which carries the head), upper and lower arms (hands folded into the lower arms),
  /// upper and lower legs (feet folded into the lower legs). Sizes come from the bind
  /// pose; masses share `totalMass` kilograms in human proportions. A skeleton that is not
  /// a complete humanoid is an error naming its object and the first problem.
  static Result<RagdollSettings> Humanoid(const Skeleton& skeleton, float totalMass = 45.0f);

  /// Where a described rig's references point, as paths relative to the rig object.
  struct References {
    std::string targetRoot;  ///< the animated character ("../Player")
    std::string skeleton;    ///< the skeleton's object ("../Player/Model"); joints below it
  };
  /// The rig as a scene-file object entry named `name`: the ActiveRagdoll with its muscle
  /// list and one child per limb, laid out in the build pose relative to the skeleton's
  /// object. Without references, the target root and the muscles' targets are left null.
  static Json Describe(const RagdollSettings& settings, const Skeleton& skeleton, const References* references,
                       const std::string& name = "Ragdoll");

  /// Builds the rig as the last child of `parent`, placed where the skeleton's object is,
  /// following `targetRoot` (which holds the skeleton); the rig is created and activated
  /// before this returns and starts in the next frame. Fails (naming the place) when the
  /// settings name joints the skeleton lacks.
  static Result<ActiveRagdoll*> Build(const RagdollSettings& settings, const Skeleton& skeleton, SceneObject& parent,
                                      SceneObject& targetRoot, const std::string& name = "Ragdoll");
};

}  // namespace salto
