#pragma once
// One step of a scripted sequence: a plain object (not a component) that the runner
// prepares with Init() and then plays as a routine with Do().

#include "engine/scene/Routine.h"

namespace salto::game {

class ISequence {
 public:
  virtual ~ISequence() = default;
  /// Prepares the step; called by the runner just before Do().
  virtual void Init() = 0;
  /// The step's routine; the runner starts it on itself and waits until it ends.
  virtual Routine Do() = 0;
};

}  // namespace salto::game
