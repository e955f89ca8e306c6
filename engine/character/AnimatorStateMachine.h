#pragma once
// The playing side of an animation controller, without any scene: parameter values, the
// current state and its time, and the cross-fade in progress. The Animator component
// owns one and turns its states into joint poses; tools and benchmarks can drive one
// directly.
//
// Advance(dt), once per frame:
//   1. the playing state's time grows by dt × its speed; during a fade the fade's clock
//      grows by dt and the state being left keeps playing; a fade whose clock has reached
//      its length is over;
//   2. unless a fade that is not interruptible is in progress, the first transition that
//      can fire does: the any-state transitions in file order, then the playing state's
//      own. An any-state transition into the state already playing is skipped unless it
//      is marked toSelf. A transition can fire when all its conditions hold (a trigger
//      condition: the trigger is set) and, with an exit time, the playing state has
//      played at least that many clip lengths. Firing clears the triggers the
//      transition names (other triggers stay set), enters the target at time 0 and
//      starts the fade from the state being left. A transition that interrupts a fade
//      fades from the blended pose of that moment, held still.
// At most one transition fires per Advance. The state being entered is the current
// state from the moment its transition fires.

#include <memory>

#include "engine/character/AnimatorController.h"

namespace salto {

class AnimatorStateMachine {
 public:
  /// What one Advance did.
  struct Step {
    bool transitioned = false;  ///< a transition fired
    bool interrupted = false;   ///< ...and it cut short a fade (the caller holds the blended pose)
  };

  /// Starts in the controller's default state at time 0 with default parameter values.
  explicit AnimatorStateMachine(std::shared_ptr<const AnimatorController> controller);

  /// The controller played (shared; never null).
  const AnimatorController& Controller() const { return *_controller; }

  /// Back to the default state at time 0, no fade, default parameter values.
  void Reset();

  /// Value of parameter `index` of the controller (a trigger: whether it is set).
  bool Parameter(int index) const;
  /// Sets parameter `index` (a trigger: true sets it, false resets it).
  void SetParameter(int index, bool value);

  /// Moves time on by `deltaTime` seconds and fires at most one transition (see above).
  Step Advance(float deltaTime);

  /// The state playing (the one being faded into, during a fade).
  int CurrentState() const { return _current.state; }
  /// Seconds of clip time the current state has played (its speed applied).
  double CurrentTime() const { return _current.time; }
  /// Clip lengths the current state has played; a looping state counts its loops, a
  /// state that plays once keeps counting past 1 while it holds its end.
  float NormalizedTime() const { return NormalizedTimeOf(_current); }

  /// True while a cross-fade runs.
  bool InTransition() const { return _fading; }
  /// Weight of the current state in the blended pose: the fade's elapsed time over its
  /// length, 1 outside a fade.
  float BlendWeight() const;
  /// The state being faded from, or -1 outside a fade and when fading from a held pose.
  int SourceState() const { return _fading && !_sourceHeld ? _source.state : -1; }
  /// Clip time of the state being faded from.
  double SourceTime() const { return _source.time; }
  /// True during a fade from a held pose (the fade interrupted another).
  bool SourceIsHeldPose() const { return _fading && _sourceHeld; }

 private:
  struct Playing {
    int state = 0;
    double time = 0.0;
  };

  const AnimatorStateDefinition& StateOf(const Playing& p) const;
  float NormalizedTimeOf(const Playing& p) const;
  bool CanFire(const AnimatorTransition& t, bool fromAnyState) const;
  void Fire(const AnimatorTransition& t, Step& step);

  std::shared_ptr<const AnimatorController> _controller;
  std::vector<bool> _values;
  Playing _current;
  Playing _source;
  bool _fading = false;
  bool _sourceHeld = false;
  bool _fadeInterruptible = false;
  double _fadeElapsed = 0.0;
  double _fadeLength = 0.0;
};

}  // namespace salto
