/*
 * Keeps pending calls in one vector in scheduling order and counts them down by frame time. Calls
 * that are cancelled, run or dropped are first marked done and then erased in one go at the end of
 * Tick or DropScene. The DeferredCall functions choose the scene serial and pass the call to the
 * current engine's list.
 */
#include "engine/scene/DeferredCalls.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace salto {

std::uint64_t DeferredCalls::Schedule(float seconds, std::function<void()> action, ObjectId owner,
                                      std::uint64_t sceneSerial) {
  const std::uint64_t id = _nextId++;
  _calls.push_back({id, seconds, std::move(action), owner, sceneSerial});
  return id;
}

void DeferredCalls::Cancel(std::uint64_t id) {
  for (Call& call : _calls) {
    // Only marked, since an action may cancel calls while Tick walks the vector by index, and
    // erasing here would shift the entries under it.
    if (call.id == id) call.done = true;
  }
}

void DeferredCalls::Tick(float deltaTime) {
  // Fixed before the loop: an action that schedules itself again with zero seconds would otherwise
  // be reached in this same pass, without end.
  const std::size_t count = _calls.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (_calls[i].done) continue;
    if (!_calls[i].owner.IsNull() && Object::Find(_calls[i].owner) == nullptr) {
      _calls[i].done = true;
      continue;
    }
    // With 0.05 s left and frames of 0.02 s the call runs on the third Tick, at about -0.01.
    _calls[i].remaining -= deltaTime;
    if (_calls[i].remaining <= 0.0f) {
      _calls[i].done = true;
      // Move the action out first: running it may schedule calls and grow the vector.
      std::function<void()> action = std::move(_calls[i].action);
      action();
    }
  }
  std::erase_if(_calls, [](const Call& c) { return c.done; });
}

void DeferredCalls::DropScene(std::uint64_t sceneSerial) {
  for (Call& call : _calls) {
    if (call.scene == sceneSerial) call.done = true;
  }
  std::erase_if(_calls, [](const Call& c) { return c.done; });
}

std::size_t DeferredCalls::PendingCount() const {
  return static_cast<std::size_t>(std::count_if(_calls.begin(), _calls.end(), [](const Call& c) { return !c.done; }));
}

std::uint64_t DeferredCall::After(float seconds, std::function<void()> action) {
  Engine& engine = Engine::Get();
  Scene* scene = engine.ActiveScene();
  return engine.Deferred().Schedule(seconds, std::move(action), {}, scene != nullptr ? scene->Serial() : 0);
}

std::uint64_t DeferredCall::After(float seconds, const Object& owner, std::function<void()> action) {
  Engine& engine = Engine::Get();
  Scene* scene = nullptr;
  if (const auto* component = dynamic_cast<const Component*>(&owner)) {
    scene = component->GetSceneObject().GetScene();
  } else if (const auto* object = dynamic_cast<const SceneObject*>(&owner)) {
    scene = object->GetScene();
  }
  // An owner of neither kind, or one outside a scene, falls back to the active scene.
  if (scene == nullptr) scene = engine.ActiveScene();
  return engine.Deferred().Schedule(seconds, std::move(action), owner.Id(), scene != nullptr ? scene->Serial() : 0);
}

void DeferredCall::Cancel(std::uint64_t id) { Engine::Get().Deferred().Cancel(id); }

}  // namespace salto
