#pragma once
// Plays an animation controller on a skeleton: evaluates its transitions, cross-fades
// between states and writes the joints' local placements.
//
// Point in the frame: OnUpdate (step 4), in scaled time (Time::DeltaTime()). Parameters
// set before it in the frame (in physics steps, contact calls, or OnUpdate calls that
// run earlier) are seen in this frame; those set later (deferred calls, routines, late
// updates) in the next. The pose written here is the one drawn this frame and the one
// the physics steps of the next frame see.
//
// What is written: for every joint that some clip of the controller animates, the
// channels (rotation, position, scale) that some clip animates; a clip without a channel
// for such a joint gives it the bind pose. Joints no clip touches are left alone.
//
// The skeleton is the first Skeleton on the Animator's object or its parents, found when
// the Animator starts. Without one the states still play (parameters, transitions and
// queries work) and nothing is written. Disabling the Animator (SetEnabled(false)) stops
// its clock and freezes the pose where it is; enabling it again goes on from there.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/character/AnimatorController.h"
#include "engine/character/AnimatorStateMachine.h"
#include "engine/character/JointPose.h"
#include "engine/character/Skeleton.h"
#include "engine/scene/SceneObject.h"

namespace salto {

class Animator final : public Component {
  SALTO_COMPONENT(Animator)

 public:
  /// Editor field: `_controller`, the controller asset's path.
  static void Reflect(FieldBuilder<Component>& f);

  /// Makes the state machine, so parameters can be set before the first frame.
  void OnCreate() override;
  /// Finds the skeleton and binds the clips' joints.
  void OnStart() override;
  /// Advances the states and writes the pose.
  void OnUpdate() override;

  /// The controller played; nullptr when none is set.
  const std::shared_ptr<const AnimatorController>& GetController() const { return _controller; }
  /// Replaces the controller: parameters take their defaults and its default state starts
  /// at time 0 (a started Animator binds the new clips at once).
  void SetController(std::shared_ptr<const AnimatorController> controller);

  // Parameters. A name the controller does not declare, or of the other kind, logs one
  // warning per controller and name and is otherwise ignored (reads give false).
  /// Sets a trigger; it stays set until a transition uses it or it is reset.
  void SetTrigger(std::string_view name);
  /// Clears a trigger that no transition has used yet.
  void ResetTrigger(std::string_view name);
  /// Whether a trigger is set and waiting for a transition.
  bool IsTriggerSet(std::string_view name) const;
  /// Sets a bool; it keeps its value until set again (transitions do not change it).
  void SetBool(std::string_view name, bool value);
  /// The value of a bool.
  bool GetBool(std::string_view name) const;

  // The playing state, for tests and tools.
  /// Name of the current state (the one being faded into during a fade); "" without a controller.
  const std::string& CurrentStateName() const;
  /// Clip lengths the current state has played (counts loops; past 1 when a once clip holds).
  float NormalizedTime() const;
  /// True while a cross-fade runs.
  bool IsInTransition() const;
  /// Weight of the current state in the pose: 0 → 1 linearly over a fade, 1 otherwise.
  float BlendWeight() const;
  /// The state machine, or nullptr without a controller.
  const AnimatorStateMachine* StateMachine() const { return _machine.get(); }
  /// The skeleton written to, or nullptr (before start, or when none was found).
  Skeleton* GetSkeleton() const { return _skeleton.Get(); }
  /// The pose last sampled (the one written in the last update), one local placement per
  /// joint of the skeleton in its joint order; joints no clip animates hold their bind
  /// pose. Set to the bind pose when the Animator starts; empty without a skeleton or a
  /// controller. It stays as it is while the Animator is disabled, so readers (the active
  /// ragdoll) see a frozen pose, and it is never changed by others writing the joints.
  const std::vector<JointPose>& AnimatedPose() const { return _output; }
  /// The pose the next update would write if it came `seconds` of scaled time after the
  /// last one, with the parameters as they are now (a copy of the state machine is moved
  /// on, so transitions that would fire do, and nothing here changes). Gives
  /// AnimatedPose() while the Animator is inactive (disabled) or has no pose. The active
  /// ragdoll aims its limbs with it at where the animation is about to be.
  void PredictPose(float seconds, std::vector<JointPose>& out) const;

 private:
  /// Index of a declared parameter of the given kind, or -1 after warning (once).
  int Lookup(std::string_view name, ParameterKind kind) const;
  void EnsureMachine();
  void Bind();
  void SamplePose(int state, double time, std::vector<JointPose>& out) const;
  /// The blended pose of `machine` after an advance; `held` is what an interrupted fade
  /// left. `to`, `from` are scratch; `out` keeps its entries for joints no clip writes.
  void ComposePose(const AnimatorStateMachine& machine, const std::vector<JointPose>& held, std::vector<JointPose>& to,
                   std::vector<JointPose>& from, std::vector<JointPose>& out) const;
  void WritePose(const std::vector<JointPose>& pose);

  std::shared_ptr<const AnimatorController> _controller;  ///< editor field

  std::unique_ptr<AnimatorStateMachine> _machine;
  Handle<Skeleton> _skeleton;
  bool _bound = false;
  bool _firstFrame = true;
  bool _warnedNoSkeleton = false;

  /// Per state: pairs of (curves index in the state's clip, joint index) of the joints
  /// whose channels change over time, with the channels that do.
  struct CurveBinding {
    int curves = 0;
    int joint = 0;
    std::uint8_t moving = 0;
  };
  std::vector<std::vector<CurveBinding>> _bindings;
  /// Per state: the bind pose with the channels of one key each already in place.
  std::vector<std::vector<JointPose>> _stateBases;
  std::vector<bool> _stillStates;      ///< per state: its clip holds one pose
  int _stillOutput = -1;               ///< the still state whose pose _output holds, or -1
  std::vector<std::uint8_t> _written;  ///< per joint: which channels some clip animates
  /// The joints some clip animates, in joint order, with their channels and transforms
  /// (the skeleton's own handles, looked up once at binding).
  struct JointWrite {
    std::size_t joint = 0;
    std::uint8_t channels = 0;
    Handle<Transform> transform;
  };
  std::vector<JointWrite> _writes;
  std::vector<JointPose> _bind;        ///< the skeleton's bind pose
  std::vector<JointPose> _from;
  std::vector<JointPose> _to;
  std::vector<JointPose> _held;                 ///< the blended pose an interrupted fade left
  std::vector<JointPose> _output;               ///< the pose last written
  mutable std::unique_ptr<AnimatorStateMachine> _predictMachine;  ///< scratch of PredictPose
  mutable std::vector<JointPose> _predictTo;    ///< scratch of PredictPose
  mutable std::vector<JointPose> _predictFrom;  ///< scratch of PredictPose
};

}  // namespace salto
