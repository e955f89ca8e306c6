/*
 * These steps do their work at once or wait, then give control back through a single co_await. The
 * object steps go through handles, so a target that has gone costs a warning and the sequence
 * carries on.
 */
#include "game/sequences/TimingSteps.h"

#include "engine/core/Log.h"

namespace salto::game {

void WaitForSecond::Reflect(FieldBuilder<ISequence>& f) { f.Add("_time", &WaitForSecond::_time); }

Routine WaitForSecond::Do() { co_await WaitSeconds{static_cast<float>(_time)}; }

Routine WaitOneFrame::Do() { co_await NextFrame{}; }

void SetActiveObject::Reflect(FieldBuilder<ISequence>& f) {
  f.Add("_objects", &SetActiveObject::_objects);
  f.Add("_setActive", &SetActiveObject::_setActive);
}

Routine SetActiveObject::Do() {
  // An empty list changes nothing and still takes the frame below.
  for (const Handle<SceneObject>& object : _objects) {
    // A reference whose object is gone is skipped rather than followed.
    if (SceneObject* target = object.Get()) {
      target->SetActive(_setActive);
    } else {
      LogWarning("SetActiveObject: an object to set is missing or destroyed");
    }
  }
  co_await NextFrame{};
}

void DestroySceneObject::Reflect(FieldBuilder<ISequence>& f) {
  f.Add("_sceneObject", &DestroySceneObject::_sceneObject);
}

Routine DestroySceneObject::Do() {
  if (SceneObject* target = _sceneObject.Get()) {
    // The object goes at the end of the update pass, so the frame waited below separates its
    // removal from the next step.
    SceneObject::Destroy(target);
  } else {
    LogWarning("DestroySceneObject: the object to destroy is missing or destroyed");
  }
  co_await NextFrame{};
}

}  // namespace salto::game
