#pragma once
// The active ragdoll rig: one rigid body per limb, joined by joints, that a character's
// animated body can be handed over to.
//
// Layout in a scene: the rig's object holds this component and, below it, one object per
// limb (RigidBody + Collider + Joint to its parent limb). The limbs are NOT children of
// the animated character (whose root moves kinematically); `targetRoot` names that
// character, which carries the Animator and Skeleton below it (and, for the girl, the
// player component on the target root itself).
//
// Each muscle pairs a limb body with the animated joint it follows. Per physics step:
// - Active: limbs are dynamic; joint drives turn each limb toward the animated local
//   rotation with a strength scaled by muscleWeight (damped by muscleDamper), and pins
//   pull each limb toward the animated joint's world pose scaled by pinWeight. With a pin
//   weight of 0.85 or more the pins would land the limbs on the pose anyway: they are then
//   moved onto it as in Kinematic, and let go (dynamic, with the pose's velocity) as soon
//   as the pin weight drops below.
// - Free (Active with a pin below 0.5: a dead body), the limbs come to rest: once her
//   centre of mass has stayed put for a second, every limb sleeps until something
//   moves one of them (RigidBody::Sleep).
// - Kinematic: limbs are kinematic bodies moved exactly onto the animated pose (they still
//   raise trigger contacts).
// - Disabled: limbs take no part in physics; the drawn pose is the animated one.
// After the step, the drawn pose (the skeleton's joint transforms) is the animated pose
// blended toward the physical limbs by mappingWeight (0: animated, 1: physical).
//
// The animated pose is read from the Animator (its last sampled pose), never from the
// joint transforms the mapping writes, so a disabled Animator leaves a frozen target.
//
// Further layout rules: a limb's object sits at the joint it follows, turned like it (its
// colliders and the joint's anchor are placed inside it); the joints are built in the
// layout the limbs have when the rig first starts (the ragdoll builder lays them out in a
// pose that centres each joint's range), and the rig lays them out the same way whenever
// they rejoin the world (leaving Disabled, the rig activated again).
//
// Order within a frame: in each physics step the rig aims every limb at where the animated
// pose will be at the end of that step: the Animator's prediction of its next sample
// (Animator::PredictPose) placed on the target root moved on by its own motion (velocity
// and spin over the last frame). The Animator samples in OnUpdate; OnLateUpdate takes that
// sample as the rig's snapshot and writes the drawn pose. So neither the character's run
// nor the clip leaves the limbs a frame behind.
//
// Response to the weights (strongly non-linear, so 0.3 lets go and 0.7 still carries):
// each step a pin moves the limb's velocity pinWeight^6 of the way to the one that lands
// it on its target (with its share of gravity taken off); the joint drives run at strength
// muscleWeight^3, their damping scaled by muscleDamper. Pins and drives act in Active mode
// only.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/character/Animator.h"
#include "engine/character/Skeleton.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace salto {

enum class RagdollMode : std::uint8_t { Active, Kinematic, Disabled };

template <>
struct EnumNames<RagdollMode> {
  static const std::array<EnumEntry<RagdollMode>, 3>& Get() {
    static const std::array<EnumEntry<RagdollMode>, 3> names{
        {{RagdollMode::Active, "Active"}, {RagdollMode::Kinematic, "Kinematic"}, {RagdollMode::Disabled, "Disabled"}}};
    return names;
  }
};

/// One limb and the animated joint it follows.
struct RagdollMuscle {
  Handle<RigidBody> body;    ///< the limb's body
  Handle<Joint> joint;       ///< joint to the parent limb (unset for the root limb)
  Handle<Transform> target;  ///< the animated joint this limb follows
  std::string name;          ///< the humanoid joint's name ("Hips", "LeftUpperArm", ...)

  static void Reflect(FieldBuilder<RagdollMuscle>& f);
};

class ActiveRagdoll final : public Component {
  SALTO_COMPONENT(ActiveRagdoll)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  RagdollMode Mode() const { return _mode; }
  /// Switches mode; bodies keep their velocity across the switch (no jump in motion).
  void SetMode(RagdollMode mode);

  /// 0 draws the animated pose, 1 the physical limbs. Clamped to 0…1.
  float MappingWeight() const { return _mappingWeight; }
  void SetMappingWeight(float weight);
  /// How strongly limbs are pulled to the animated world pose. Clamped to 0…1.
  float PinWeight() const { return _pinWeight; }
  void SetPinWeight(float weight);
  /// Overall strength of the joint drives. Clamped to 0…1.
  float MuscleWeight() const { return _muscleWeight; }
  void SetMuscleWeight(float weight);
  /// Damping of the joint drives. Clamped to 0…1.
  float MuscleDamper() const { return _muscleDamper; }
  void SetMuscleDamper(float damper);

  /// The muscles in editor order.
  const std::vector<RagdollMuscle>& Muscles() const { return _muscles; }
  /// The root limb's body (the first that hangs from no other limb: the girl's pelvis);
  /// nullptr before the rig has started or when it has none.
  RigidBody* RootBody() const {
    return _rootLimb >= 0 ? _muscles[static_cast<std::size_t>(_rootLimb)].body.Get() : nullptr;
  }
  /// The animated character the rig follows (holds the player component for the girl).
  SceneObject* TargetRoot() const { return _targetRoot.Get(); }
  /// "Alive" while the rig follows the animation (pin weight at least 0.5), "Dead" otherwise;
  /// the text the game writes to its log.
  std::string LifeStateName() const;

  /// The rig a limb collider belongs to: on `object` or one of its parents; nullptr if none.
  static ActiveRagdoll* FindFrom(const SceneObject& object);

  // Set-up from code (the ragdoll builder, tests); scene files set the same fields.
  /// Names the animated character to follow. Takes effect when the rig starts.
  void SetTargetRoot(SceneObject* targetRoot) { _targetRoot = Handle<SceneObject>(targetRoot); }
  /// Replaces the muscle list. Takes effect when the rig starts.
  void SetMuscles(std::vector<RagdollMuscle> muscles) { _muscles = std::move(muscles); }

  /// Where the animated pose of the last frame puts the limb of muscle `index`, in world
  /// space (the animated joint's placement; a limb's object sits at its joint). Before the
  /// rig has read a pose, the limb's own placement.
  Vec3 AnimatedPosition(std::size_t index) const;
  Quat AnimatedRotation(std::size_t index) const;

  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnLateUpdate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  /// A placement without scale.
  struct RigidPose {
    Vec3 position{0.0f};
    Quat rotation = math::Identity();
  };
  /// What the rig keeps per muscle while it runs.
  struct Limb {
    int joint = -1;       ///< the skeleton joint the limb follows; -1: none (the limb is left alone)
    int parent = -1;      ///< the muscle of the connected body; -1 for the root limb
    RigidPose layout;     ///< placement relative to the root limb when the joints are built
    RigidPose animated;   ///< animated placement at the last snapshot
    float spring = 0.0f;  ///< the joint drive as set up (scaled by the weights at run time)
    float damper = 0.0f;
  };

  void Prepare();
  void TakeSnapshot();
  /// World placements of every joint from the model's placement and local joint poses
  /// (the bind pose when `local` is null).
  void ComposeJoints(const RigidPose& model, const std::vector<JointPose>* local, std::vector<RigidPose>& out) const;
  /// Fills the targets: where the animated pose puts each limb `ahead` seconds after the
  /// snapshot.
  void PredictTargets(float ahead);
  /// Fills the targets' velocities and spins: how fast the limbs' targets get there.
  void UpdateTargetMotion();
  /// World placements of the target root and of the skeleton's model (the root joint's
  /// parent), now.
  RigidPose RootPlacement() const;
  RigidPose ModelPlacement() const;
  void ApplyModeToBodies();
  /// True while the limbs are kinematic bodies moved onto the pose: Kinematic mode, or
  /// Active with a pin firm enough to hold them there anyway.
  bool OnPose() const;
  /// Makes the limbs kinematic or dynamic as OnPose says.
  void ApplyBodyKinds();
  void PlaceInLayout(const RigidPose& root);
  void PlaceOnTargets(float dt);
  void DriveActive(float dt);
  void DriveKinematic();
  void WriteDrawnPose();
  bool LimbsLive() const;
  /// Free of the pose: counts how long her centre of mass has stayed put and puts every
  /// limb to sleep once she lies still. True while she rests (nothing to drive).
  bool ComeToRest(float dt);
  /// Wakes every limb that rests and starts counting anew.
  void WakeFromRest();
  Handle<SceneObject> _targetRoot;
  std::vector<RagdollMuscle> _muscles;
  RagdollMode _mode = RagdollMode::Active;
  float _mappingWeight = 1.0f;
  float _pinWeight = 1.0f;
  float _muscleWeight = 1.0f;
  float _muscleDamper = 1.0f;

  Handle<Skeleton> _skeleton;
  Handle<Animator> _animator;
  std::vector<Limb> _limbs;
  /// A joint whose world placement the rig works out, and its parent joint (-1: the model).
  struct ComposedJoint {
    int joint = -1;
    int parent = -1;
  };
  std::vector<ComposedJoint> _composed;     ///< the joints limbs follow and those above them, parents first
  std::vector<int> _limbOfJoint;            ///< per skeleton joint: the muscle following it, or -1
  std::vector<RigidPose> _animatedJoints;   ///< animated world placement per joint, last snapshot
  std::vector<RigidPose> _predictedJoints;  ///< the same, predicted for the end of a step
  std::vector<JointPose> _predictedLocal;   ///< the Animator's pose predicted for the end of a step
  std::vector<RigidPose> _targets;          ///< per muscle: placement at the end of the step
  std::vector<Vec3> _targetVelocities;      ///< m/s of the joint point (UpdateTargetMotion)
  std::vector<Vec3> _targetSpins;           ///< rad/s, world axes (UpdateTargetMotion)
  std::vector<RigidPose> _targetsFrom;      ///< per muscle: the snapshot placement the targets were predicted from
  float _targetsAhead = 0.0f;               ///< ...and how far ahead of it, seconds (0: no motion known)
  RigidPose _model;                         ///< the model's placement at the last snapshot
  RigidPose _root;                          ///< the target root's placement at the last snapshot
  RigidPose _rootBefore;                    ///< ...and at the one before
  RigidPose _modelInRoot;                   ///< the model relative to the target root
  float _modelScale = 1.0f;
  int _rootLimb = -1;
  bool _prepared = false;
  bool _hasSnapshot = false;
  bool _hasPrevious = false;
  bool _place = false;       ///< the next step puts the limbs onto the animated pose
  bool _limbsActive = true;  ///< false while Disabled has switched the limb objects off
  bool _warned = false;
  float _snapshotInterval = 0.0f;  ///< game time between the last two snapshots
  float _snapshotLead = 0.0f;      ///< how far the game clock was ahead of physics at the snapshot
  int _stepsSinceSnapshot = 0;
  bool _resting = false;      ///< every limb was put to sleep (ComeToRest)
  float _freeSeconds = 0.0f;  ///< physics time since the limbs were let go
  float _stillSeconds = 0.0f;  ///< ...for which her centre of mass stayed near _stillCentre
  Vec3 _stillCentre{std::numeric_limits<float>::infinity()};
};

}  // namespace salto
