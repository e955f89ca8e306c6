/*
 * Keeps one value per controller parameter, a clock for the state playing and another for the
 * state being left, and moves them all on in Advance. Advance first adds the time and ends a
 * finished fade, then tests candidates with CanFire and passes the first that qualifies to Fire,
 * which rewrites the same fields. Values written by SetParameter are therefore not acted on until
 * the next Advance.
 */
#include "engine/character/AnimatorStateMachine.h"

namespace salto {

AnimatorStateMachine::AnimatorStateMachine(std::shared_ptr<const AnimatorController> controller)
    : _controller(std::move(controller)) {
  SALTO_ASSERT(_controller != nullptr, "a state machine needs a controller");
  Reset();
}

void AnimatorStateMachine::Reset() {
  const auto& parameters = _controller->Parameters();
  _values.assign(parameters.size(), false);
  for (std::size_t i = 0; i < parameters.size(); ++i) _values[i] = parameters[i].defaultValue;
  _current = {_controller->DefaultState(), 0.0};
  _source = {};
  _fading = false;
  _sourceHeld = false;
  _fadeInterruptible = false;
  _fadeElapsed = 0.0;
  _fadeLength = 0.0;
}

bool AnimatorStateMachine::Parameter(int index) const {
  SALTO_ASSERT(index >= 0 && static_cast<std::size_t>(index) < _values.size(), "parameter index out of range");
  return _values[static_cast<std::size_t>(index)];
}

void AnimatorStateMachine::SetParameter(int index, bool value) {
  SALTO_ASSERT(index >= 0 && static_cast<std::size_t>(index) < _values.size(), "parameter index out of range");
  _values[static_cast<std::size_t>(index)] = value;
}

const AnimatorStateDefinition& AnimatorStateMachine::StateOf(const Playing& p) const {
  return _controller->States()[static_cast<std::size_t>(p.state)];
}

float AnimatorStateMachine::NormalizedTimeOf(const Playing& p) const {
  return static_cast<float>(p.time / static_cast<double>(StateOf(p).clip->Length()));
}

// Fire starts a fade only when its length is above 0, so the division is never by zero. With a
// length of 0.2 and 0.05 elapsed the weight is 0.25.
float AnimatorStateMachine::BlendWeight() const {
  if (!_fading) return 1.0f;
  return static_cast<float>(std::min(_fadeElapsed / _fadeLength, 1.0));
}

bool AnimatorStateMachine::CanFire(const AnimatorTransition& t, bool fromAnyState) const {
  if (fromAnyState && !t.toSelf && t.target == _current.state) return false;
  for (const AnimatorCondition& c : t.conditions) {
    if (_values[static_cast<std::size_t>(c.parameter)] != c.value) return false;
  }
  // A small tolerance, so that an exit time at a whole number of frames is not missed by rounding.
  if (t.exitTime && NormalizedTimeOf(_current) < *t.exitTime - 1e-6f) return false;
  return true;
}

void AnimatorStateMachine::Fire(const AnimatorTransition& t, Step& step) {
  const auto& parameters = _controller->Parameters();
  for (const AnimatorCondition& c : t.conditions) {
    if (parameters[static_cast<std::size_t>(c.parameter)].kind == ParameterKind::Trigger) {
      _values[static_cast<std::size_t>(c.parameter)] = false;
    }
  }
  step.transitioned = true;
  // Read before _fading is overwritten below, as is _sourceHeld: both record whether a fade was
  // running when this transition fired.
  step.interrupted = _fading;
  if (t.fade > 0.0f) {
    _sourceHeld = _fading;
    _source = _current;
    _fading = true;
    _fadeElapsed = 0.0;
    _fadeLength = t.fade;
    _fadeInterruptible = t.interruptible;
  } else {
    _fading = false;
    _sourceHeld = false;
  }
  // Comes last because _source must first copy the state being left. None of this frame's time is
  // passed on to the new state.
  _current = {t.target, 0.0};
}

AnimatorStateMachine::Step AnimatorStateMachine::Advance(float deltaTime) {
  Step step;
  const double dt = deltaTime;
  // Time moves before transitions are tried, so an exit time reached in this frame can fire in
  // this frame.
  _current.time += dt * StateOf(_current).speed;
  if (_fading) {
    _fadeElapsed += dt;
    if (!_sourceHeld) _source.time += dt * StateOf(_source).speed;
    // The same tolerance as exit times: a fade of a whole number of frames ends on its last frame.
    if (_fadeElapsed >= _fadeLength - 1e-7) {
      _fading = false;
      _sourceHeld = false;
    }
  }
  // A fade that ended just above no longer blocks, so a transition can fire in the same call that
  // finishes it.
  if (_fading && !_fadeInterruptible) return step;
  for (const AnimatorTransition& t : _controller->AnyStateTransitions()) {
    if (CanFire(t, true)) {
      Fire(t, step);
      return step;
    }
  }
  for (const AnimatorTransition& t : StateOf(_current).transitions) {
    if (CanFire(t, false)) {
      Fire(t, step);
      return step;
    }
  }
  return step;
}

}  // namespace salto
