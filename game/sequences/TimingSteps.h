#pragma once
// The timing and object steps of scripted sequences: waits, activations, destructions.
// (The fades, which need the UI canvas, live in FadeSteps.h.)

#include <cstdint>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "game/sequences/ISequence.h"

namespace salto::game {

/// Waits a whole number of seconds of scaled game time.
class WaitForSecond final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  std::int32_t _time = 0;
};

/// Waits for the next frame.
class WaitOneFrame final : public ISequence {
 public:
  void Init() override {}
  Routine Do() override;
};

/// Sets the active flag of objects, then waits for the next frame.
class SetActiveObject final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  std::vector<Handle<SceneObject>> _objects;
  bool _setActive = false;
};

/// Destroys an object (at the end of the frame's update pass), then waits for the next frame.
class DestroySceneObject final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  Handle<SceneObject> _sceneObject;
};

}  // namespace salto::game
